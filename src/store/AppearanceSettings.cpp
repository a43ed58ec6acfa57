// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/AppearanceSettings.h"

#include "store/SettingsFile.h"

namespace korvel {

// Reads the appearance keys one by one into a new struct returned by value, so a caller sees the
// file as it was at this call and must read again after a change.
AppearanceSettings readAppearance(const SettingsFile& settings)
{
    AppearanceSettings look;
    look.tableFont = settings.read(settings::TableFont);
    look.tableTitleFont = settings.read(settings::TableTitleFont);
    look.statusBarFont = settings.read(settings::StatusBarFont);
    look.colorScheme = settings.read(settings::Color);
    look.dblClickAction = settings.read(settings::OnDblClick);
    look.windowMode = settings.read(settings::Mode);
    return look;
}

} // namespace korvel
