// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel {

// The running program's own number in the site's scheme: version x 100, so 3.3 is 330.
inline constexpr int OwnVersionNumber = 330;

enum class UpdateVerdict {
    DataError,  // the server's number is 0: ver.ini was not what we expected
    UpToDate,   // 1 to our own number, or negative
    NewVersion, // above our own number
};

// A plain integer comparison; exactly our own number means no update.
UpdateVerdict judgeVersion(int serverVersion, int ownVersion = OwnVersionNumber);

// A "VERSION" value as a whole number; anything else (empty, "3.4", text) reads as 0.
int parseVersionValue(const QString& text);

// "VERSION" of section "Korvel" of a downloaded ver.ini; a missing file, section or key reads as 0.
int readServerVersion(const QString& verIniPath);

} // namespace korvel
