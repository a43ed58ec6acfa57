// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel {

// Every key of base.ini with its section, in one place.
struct SettingsKey
{
    const char* section;
    const char* name;
};

// A key with its type and the default every reader gets when the key is
// missing (or, for a switch, not a number): SettingsFile::read(key) gives
// the value, SettingsFile::write(key, value) takes only a value of the type.
template <typename T> struct SettingValue : SettingsKey
{
    T defaultValue;
};

namespace settings {

inline constexpr const char* MainSection = "KORVEL CONFIG";

// Where the catalogue is. A folder never chosen reads as NotLoadedDir.
inline const QString NotLoadedDir = QStringLiteral("не загружена");
inline const SettingValue<QString> BaseDir{{MainSection, "Base Dir"}, NotLoadedDir};
inline const SettingValue<QString> BaseFile{{MainSection, "Base File"}, QString()};

// The user's name. Its readers differ in what a missing name means, so the key
// has no single default; each reader names its own from these:
inline constexpr SettingsKey Owner{MainSection, "Owner"};
inline const QString OwnerAtStart = QStringLiteral("не известен");        // activation
inline const QString OwnerAfterFileCommand = QStringLiteral("не выбран"); // create, open, save as
inline const QString OwnerInViewStatement = QStringLiteral("none"); // the view's "mine" filters
inline const QString OwnerOnReturn = QStringLiteral("unknown");     // the return command

// Appearance: fonts as FontText writes them ("unknown" keeps the design font),
// the colour scheme, what a double click does, the window mode.
inline const QString UnknownFont = QStringLiteral("unknown");
inline const SettingValue<QString> TableFont{{MainSection, "Table Font"}, UnknownFont};
inline const SettingValue<QString> TableTitleFont{{MainSection, "Table Title Font"}, UnknownFont};
inline const SettingValue<QString> StatusBarFont{{MainSection, "Status Bar Font"}, UnknownFont};
inline const SettingValue<QString> Color{{MainSection, "Color"}, QStringLiteral("standart")};
inline const SettingValue<QString> OnDblClick{{MainSection, "On Dbl Click"},
                                              QStringLiteral("edit")};
inline const SettingValue<QString> Mode{{MainSection, "Mode"}, QStringLiteral("windowed")};

// The colours of the "custom" scheme, as ColorText writes them.
inline const SettingValue<QString> ColorTable{{MainSection, "Color Table"},
                                              QStringLiteral("clWindow")};
inline const SettingValue<QString> ColorTableTitle{{MainSection, "Color Table Title"},
                                                   QStringLiteral("clBtnFace")};
inline const SettingValue<QString> ColorStatusBar{{MainSection, "Color Status Bar"},
                                                  QStringLiteral("clBtnFace")};

// Switches of the options dialog.
inline constexpr SettingValue<bool> RememberOnDateOff{{MainSection, "Remember On Date Off"}, true};
inline constexpr SettingValue<bool> ConfirmExit{{MainSection, "Confirm Exit"}, true};
inline constexpr SettingValue<bool> ConfirmDelete{{MainSection, "Confirm Delete"}, true};
// A desktop notification while the program runs, when a lent disc becomes overdue.
inline constexpr SettingValue<bool> NotifyOverdue{{MainSection, "Notify Overdue"}, true};

// The give and add dialogs' boxes and the add dialog's remembered fields.
inline constexpr SettingValue<bool> NoDateOnGive{{MainSection, "No Date On Give"}, true};
inline constexpr SettingValue<bool> CleanForm{{MainSection, "Clean Form"}, true};
inline constexpr SettingValue<bool> DisableDate{{MainSection, "Disable Date"}, true};
inline constexpr SettingValue<bool> RememberFields{{MainSection, "Remember Fields"}, false};
inline const SettingValue<QString> LastType{{MainSection, "Last Type"}, QString()};
inline const SettingValue<QString> LastGenre{{MainSection, "Last Genre"}, QString()};
inline const SettingValue<QString> LastOwner{{MainSection, "Last Owner"}, QString()};
inline const SettingValue<QString> LastUser{{MainSection, "Last User"}, QString()};

// How many kept copies of each catalogue stay in the user's data folder.
inline constexpr SettingsKey BackupCount{MainSection, "Backup Count"};
inline constexpr int BackupCountDefault = 10;

// Written as a date and time at exit, read back as text for the about box.
inline const SettingValue<QString> LastUse{{MainSection, "Last Use"},
                                           QStringLiteral("Не известно")};

// Section "Column Width", keys "0" to "7" (one a grid column): each width as a
// fraction of the grid's; a missing one reads as ColumnWidthDefault.
inline constexpr const char* ColumnWidthSection = "Column Width";
inline constexpr double ColumnWidthDefault = 0.0;

} // namespace settings
} // namespace korvel
