// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/UpdateVersion.h"

#include "store/SettingsFile.h"

namespace korvel {

// Turns the published VERSION value into a verdict; parseVersionValue reports each unreadable
// value as 0, so the zero test must run before the comparison, where 0 would pass as up to date.
UpdateVerdict judgeVersion(int serverVersion, int ownVersion)
{
    if (serverVersion == 0)
        return UpdateVerdict::DataError;
    if (serverVersion > ownVersion)
        return UpdateVerdict::NewVersion;
    return UpdateVerdict::UpToDate;
}

int parseVersionValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    // Overflow fails too: "99999999999" gives 0, while " 340 " gives 340.
    return ok ? value : 0;
}

int readServerVersion(const QString& verIniPath)
{
    const SettingsFile ini(verIniPath);
    return parseVersionValue(ini.readText(QStringLiteral("Korvel"), QStringLiteral("VERSION"), {}));
}

} // namespace korvel
