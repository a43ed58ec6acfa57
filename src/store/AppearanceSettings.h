// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel {

class SettingsFile;

// The six appearance keys of base.ini as one read, shared by the main
// window's activation and the options dialog; each missing key gives its
// default from SettingsKeys.h.
struct AppearanceSettings
{
    QString tableFont;
    QString tableTitleFont;
    QString statusBarFont;
    QString colorScheme;    // "standart", "korvel", ..., or "custom"
    QString dblClickAction; // "edit" or "comment"
    QString windowMode;     // "windowed" or "fullscreen"
};

AppearanceSettings readAppearance(const SettingsFile& settings);

} // namespace korvel
