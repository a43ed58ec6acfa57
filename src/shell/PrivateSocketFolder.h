// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <sys/types.h>

namespace korvel {

// A folder only its owner can enter, for sockets that must not be reached or
// replaced by another local user: the folder is made 0700 when it is missing,
// and one that is there is used only when lstat shows a real folder (not a
// symbolic link) of this user that nobody else may enter.
struct PrivateFolder
{
    QString path;    // empty when the folder cannot be trusted
    QString problem; // why, in Russian, when path is empty
};

// parent + "/korvel-<uid>", made or checked for the user owner.
PrivateFolder privateSocketFolder(const QString& parent, uid_t owner);

} // namespace korvel
