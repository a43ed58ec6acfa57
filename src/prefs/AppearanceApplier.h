#pragma once

#include <QString>

namespace korvel {

struct AppState;
class MainWindowAccess;

// The stored fonts and colour scheme put on the main window. Both throw
// StoreError when a stored font or colour text fails to convert; the
// activation sequence takes that as its error path.

// The three font texts of AppState (TableFont, TableTitleFont, StatusBarFont),
// each unless it is "unknown": the cells and the titles of all eight grid
// columns, and the status bar.
void applyStoredFonts(MainWindowAccess& main, const AppState& state);

// The three colours of the scheme stored as value: the grid's data cells, its
// title cells and the status bar. "custom" reads the three colour keys into
// AppState (ColorTable, ColorTableTitle, ColorStatusBar) and converts them; a
// value that names no scheme changes nothing.
void ApplyScheme(MainWindowAccess& main, AppState& state, const QString& value);

} // namespace korvel
