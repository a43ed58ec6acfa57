#pragma once

#include <QString>

namespace korvel {

// Every key of base.ini with its section, in one place. Readers that need a
// default different from the usual one pass it themselves (the "Owner" key has
// a different default at each reader).
struct SettingsKey
{
    const char* section;
    const char* name;
};

namespace settings {

inline constexpr const char* MainSection = "KORVEL CONFIG";
inline constexpr const char* ColumnWidthSection = "Column Width";

inline constexpr SettingsKey BaseDir{MainSection, "Base Dir"};
inline constexpr SettingsKey BaseFile{MainSection, "Base File"};
inline constexpr SettingsKey Owner{MainSection, "Owner"};
inline constexpr SettingsKey TableFont{MainSection, "Table Font"};
inline constexpr SettingsKey TableTitleFont{MainSection, "Table Title Font"};
inline constexpr SettingsKey StatusBarFont{MainSection, "Status Bar Font"};
inline constexpr SettingsKey Color{MainSection, "Color"};
inline constexpr SettingsKey ColorTable{MainSection, "Color Table"};
inline constexpr SettingsKey ColorTableTitle{MainSection, "Color Table Title"};
inline constexpr SettingsKey ColorStatusBar{MainSection, "Color Status Bar"};
inline constexpr SettingsKey OnDblClick{MainSection, "On Dbl Click"};
inline constexpr SettingsKey Mode{MainSection, "Mode"};
inline constexpr SettingsKey RememberOnDateOff{MainSection, "Remember On Date Off"};
inline constexpr SettingsKey ConfirmExit{MainSection, "Confirm Exit"};
inline constexpr SettingsKey ConfirmDelete{MainSection, "Confirm Delete"};
inline constexpr SettingsKey NoDateOnGive{MainSection, "No Date On Give"};
inline constexpr SettingsKey CleanForm{MainSection, "Clean Form"};
inline constexpr SettingsKey DisableDate{MainSection, "Disable Date"};
inline constexpr SettingsKey RememberFields{MainSection, "Remember Fields"};
inline constexpr SettingsKey LastType{MainSection, "Last Type"};
inline constexpr SettingsKey LastGenre{MainSection, "Last Genre"};
inline constexpr SettingsKey LastOwner{MainSection, "Last Owner"};
inline constexpr SettingsKey LastUser{MainSection, "Last User"};
inline constexpr SettingsKey LastUse{MainSection, "Last Use"};

// Defaults that every reader of a key shares.
inline const QString NotLoadedDir = QStringLiteral("не загружена");
inline const QString UnknownFont = QStringLiteral("unknown");

} // namespace settings
} // namespace korvel
