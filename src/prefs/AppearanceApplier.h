// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace korvel {

struct AppState;
struct AppearanceSettings;
class MainWindowAccess;

// The stored fonts and colour scheme put on the main window. A stored font or
// colour text that does not convert is passed over (its default applies: the
// design font, the key's default colour) and named in the returned list, one
// Russian sentence per key, for the caller to tell the user.

// The three stored font texts ("Table Font", "Table Title Font", "Status Bar
// Font"), each unless it is "unknown": the cells and the titles of all eight grid
// columns, and the status bar.
QStringList applyStoredFonts(MainWindowAccess& main, const AppearanceSettings& stored);

// The three colours of the scheme stored as value: the grid's data cells, its
// title cells and the status bar. "custom" reads the three colour keys of
// base.ini and converts them; a value that names no scheme changes nothing.
QStringList ApplyScheme(MainWindowAccess& main, AppState& state, const QString& value);

} // namespace korvel
