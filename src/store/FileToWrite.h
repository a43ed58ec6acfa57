// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "store/Prompter.h"

namespace korvel {

// Asks where to write a file through the save dialog of request. A file that
// is there already is replaced only when the user says so («Файл … уже
// существует. Заменить его?», under caption). "" when the user cancels the
// dialog or declines the replacement.
QString askFileToWrite(Prompter& prompter, const QString& caption,
                       const FileDialogRequest& request);

} // namespace korvel
