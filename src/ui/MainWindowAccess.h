// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QStatusBar;
class QWidget;

namespace korvel {

class CatalogueGrid;
class CatalogueView;
class Connection;
class Query;
enum class FilterItem;

// What the dialogs and pickers need of the main window. The main window (Tmain)
// implements it; every window below the shell reaches the main window only
// through it, so none of them depends on the shell.
class MainWindowAccess
{
public:
    // The main window as a widget: the parent of every dialog, its screen and icon.
    virtual QWidget& widget() = 0;

    // The one connection to the catalogue folder, and the main data set the grid shows.
    virtual Connection& connection() = 0;
    virtual Query& mainQuery() = 0;
    // The view service that owns the main data set: a command that changed
    // the catalogue asks it to refresh().
    virtual CatalogueView& catalogueView() = 0;

    // The grid and the status bar, whose fonts and colours the
    // preferences set. The grid may be absent while the window is built.
    virtual CatalogueGrid* catalogueGrid() = 0;
    virtual QStatusBar* statusPanels() = 0;

    // Status bar panels 0 (notes and hints), 1 (filter caption), 2 (disc count).
    virtual void setPanelText(int panel, const QString& text) = 0;
    // A command's result in panel 0 («... сохранена в файл ...»): it outlasts
    // the command, where a dialog's hint ends with its dialog.
    virtual void showResult(const QString& text) = 0;

    // The hidden comment control: the current row's comment once bound, else "".
    virtual QString commentText() const = 0;

    // The end of a picker's OK: stores the chosen value as the user chose it
    // (the statement builder quotes it), moves the check mark to the filter's
    // item, resets the status note and re-runs the view. A StoreError from the
    // view query goes to the caller; the selection keeps the new choice.
    virtual void applyChosenFilter(FilterItem item, const QString& value) = 0;

    // The activation sequence again: the settings, the catalogue, the view.
    virtual void ActivationSequence() = 0;

    // "edit" or "comment": what a double-click on the grid runs, and which pop-up
    // item is the default; any other value changes nothing.
    virtual void setDoubleClickAction(const QString& action) = 0;

    // The update check, as the "?" menu runs it.
    virtual void checkForUpdates() = 0;

    // The colour scheme editor, over the main window.
    virtual void editColourScheme() = 0;

protected:
    MainWindowAccess() = default;
    ~MainWindowAccess() = default;
    MainWindowAccess(const MainWindowAccess&) = default;
    MainWindowAccess& operator=(const MainWindowAccess&) = default;
};

} // namespace korvel
