// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel {

// The program folder that holds base.ini, ending in '/'.
//
// An installed copy (one that runs from the bin folder of the prefix it was
// built for, /usr/bin for the package) keeps base.ini in the per-user
// configuration folder, root included, so nothing is ever written into a
// system folder. Any other copy (the build tree, a copied folder: a portable
// install) keeps it beside itself when that folder is writable, and in the
// per-user folder otherwise. The configuration folder is made when missing.
QString resolveProgramDir();

// The rule itself: executableDir is the program's folder, installedDir the bin
// folder of the install prefix, configDir the per-user configuration folder.
QString programDirFor(const QString& executableDir, const QString& installedDir,
                      const QString& configDir);

// The bin folder of the install prefix this program was built for.
QString installedBinDir();

} // namespace korvel
