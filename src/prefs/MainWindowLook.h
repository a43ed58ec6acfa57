// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>

#include "prefs/FontText.h"

class QStatusBar;
class QTableView;

namespace korvel {

class CatalogueModel;
class MainWindowAccess;

// The fonts and colours of the main window that the preferences decide: the
// grid's cells and titles and the status bar. The fonts carry their own text
// colour, as the font texts do.
class MainWindowLook
{
public:
    explicit MainWindowLook(MainWindowAccess& main);

    // The font of every cell of the eight columns ("#" included).
    void setTableFont(const QFont& font, const QColor& textColour);
    // The title font of the eight columns.
    void setTitleFont(const QFont& font, const QColor& textColour);
    void setStatusBarFont(const QFont& font, const QColor& textColour);

    QFont tableFont() const;
    QFont titleFont() const;
    QFont statusBarFont() const;
    QColor titleTextColour() const;
    QColor statusBarTextColour() const;

    // Backgrounds: the grid's data cells, its title cells, the status bar.
    void setTableColour(const QColor& colour);
    void setTitleColour(const QColor& colour);
    void setStatusBarColour(const QColor& colour);

    QColor tableColour() const;
    QColor titleColour() const;
    QColor statusBarColour() const;

    // The same from the settings' own forms. A colour that means "keep the
    // widget's own" (clDefault) changes nothing.
    void setTableFont(const Font& font);
    void setTitleFont(const Font& font);
    void setStatusBarFont(const Font& font);
    void setColours(ColorValue table, ColorValue title, ColorValue statusBar);

private:
    CatalogueModel* model() const;

    QTableView* grid_;
    QStatusBar* bar_;
};

} // namespace korvel
