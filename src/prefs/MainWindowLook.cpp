// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/MainWindowLook.h"

#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>

#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

namespace korvel {

namespace {

// Puts fonts and colours on the grid's cells, its title row and the status bar, and reads them
// back. Cell and title fonts and the cell text colour go through CatalogueModel, while the other
// colours are palette roles of the widgets. The Font and ColorValue setters convert their values
// and hand them to the QFont and QColor ones. Grid and bar may each be null: setters then skip
// that part, and getters return a default QFont or an invalid QColor.
void setRoleColour(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
                   const QColor& colour)
{
    // Starting from the widget's current palette keeps the other roles, so a new title text colour
    // leaves the title background alone.
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role : roles)
        palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

// The pointers are taken once and not owned, so this object must not outlive the widgets.
MainWindowLook::MainWindowLook(MainWindowAccess& main)
    : grid_(main.catalogueGrid()), bar_(main.statusPanels())
{
}

CatalogueModel* MainWindowLook::model() const
{
    // Also null when the grid's model is of another type, so callers test the result even if there
    // is a grid.
    return grid_ ? qobject_cast<CatalogueModel*>(grid_->model()) : nullptr;
}

void MainWindowLook::setTableFont(const QFont& font, const QColor& textColour)
{
    if (CatalogueModel* catalogue = model()) {
        catalogue->setCellFont(font);
        catalogue->setCellColor(textColour);
    }
}

void MainWindowLook::setTitleFont(const QFont& font, const QColor& textColour)
{
    if (CatalogueModel* catalogue = model())
        catalogue->setTitleFont(font);
    // The text colour belongs to the header widget and is set even when there is no CatalogueModel
    // to take the font.
    if (grid_)
        setRoleColour(grid_->horizontalHeader(), {QPalette::ButtonText, QPalette::WindowText},
                      textColour);
}

void MainWindowLook::setStatusBarFont(const QFont& font, const QColor& textColour)
{
    if (!bar_)
        return;
    bar_->setFont(font);
    setRoleColour(bar_, {QPalette::WindowText}, textColour);
    // The panels are labels of their own; give them the font in case they set one.
    for (QLabel* label : bar_->findChildren<QLabel*>()) {
        label->setFont(font);
        setRoleColour(label, {QPalette::WindowText}, textColour);
    }
}

QFont MainWindowLook::tableFont() const
{
    // setTableFont passes no column, so column 0 speaks for the whole table.
    CatalogueModel* catalogue = model();
    return catalogue ? catalogue->cellFont(0) : QFont();
}

QFont MainWindowLook::titleFont() const
{
    CatalogueModel* catalogue = model();
    return catalogue ? catalogue->titleFont() : QFont();
}

QFont MainWindowLook::statusBarFont() const
{
    return bar_ ? bar_->font() : QFont();
}

QColor MainWindowLook::titleTextColour() const
{
    return grid_ ? grid_->horizontalHeader()->palette().color(QPalette::ButtonText) : QColor();
}

QColor MainWindowLook::statusBarTextColour() const
{
    return bar_ ? bar_->palette().color(QPalette::WindowText) : QColor();
}

void MainWindowLook::setTableColour(const QColor& colour)
{
    // AlternateBase gets the same colour, so alternating rows would not show a second one.
    if (grid_)
        setRoleColour(grid_, {QPalette::Base, QPalette::AlternateBase}, colour);
}

void MainWindowLook::setTitleColour(const QColor& colour)
{
    if (grid_)
        setRoleColour(grid_->horizontalHeader(), {QPalette::Button, QPalette::Window}, colour);
}

void MainWindowLook::setStatusBarColour(const QColor& colour)
{
    if (!bar_)
        return;
    // Without auto-fill Qt need not paint a child widget's Window colour, and the new background
    // could stay unseen.
    bar_->setAutoFillBackground(true);
    setRoleColour(bar_, {QPalette::Window}, colour);
}

QColor MainWindowLook::tableColour() const
{
    return grid_ ? grid_->palette().color(QPalette::Base) : QColor();
}

QColor MainWindowLook::titleColour() const
{
    return grid_ ? grid_->horizontalHeader()->palette().color(QPalette::Button) : QColor();
}

QColor MainWindowLook::statusBarColour() const
{
    return bar_ ? bar_->palette().color(QPalette::Window) : QColor();
}

void MainWindowLook::setTableFont(const Font& font)
{
    setTableFont(font.toQFont(), ColorToQColor(font.color));
}

void MainWindowLook::setTitleFont(const Font& font)
{
    setTitleFont(font.toQFont(), ColorToQColor(font.color));
}

void MainWindowLook::setStatusBarFont(const Font& font)
{
    setStatusBarFont(font.toQFont(), ColorToQColor(font.color));
}

void MainWindowLook::setColours(ColorValue table, ColorValue title, ColorValue statusBar)
{
    // clDefault converts to an invalid QColor, so that area keeps its present colour; clNone is
    // valid and is set as transparent. System colours are resolved from the application palette at
    // this moment, so a later palette change shows only after another call.
    if (const QColor colour = ColorToQColor(table); colour.isValid())
        setTableColour(colour);
    if (const QColor colour = ColorToQColor(title); colour.isValid())
        setTitleColour(colour);
    if (const QColor colour = ColorToQColor(statusBar); colour.isValid())
        setStatusBarColour(colour);
}

} // namespace korvel
