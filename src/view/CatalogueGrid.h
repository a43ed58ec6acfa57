// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>

#include "store/CatalogueSchema.h"
#include "store/engine/Query.h"

namespace korvel {

class CatalogueModel;
struct AppState;

// The catalogue grid: a read-only, whole-row table over CatalogueModel whose current
// row is the main data set's current row in both directions. The main window
// connects its handlers to the signals.
class CatalogueGrid : public QTableView
{
    Q_OBJECT
public:
    CatalogueGrid(Query& query, const AppState& state, QWidget* parent = nullptr);

    CatalogueModel* catalogue() const { return model_; }

    // Forward every event of the main data set here (after the model sees it).
    void queryEvent(Query::Event event);

    // Widths of the eight columns.
    std::array<int, schema::GridColumnCount> columnWidths() const;
    void setColumnWidths(const std::array<int, schema::GridColumnCount>& widths);

signals:
    void titleClicked(int column); // t1TitleClick
    void cellClicked(int column);  // t1CellClick, after the current row moved
    void pointerMoved();           // t1MouseMove
    void doubleClicked();          // the "On Dbl Click" action
    // Text typed while the grid has the focus, whichever column is current:
    // the start of a title to look for.
    void typed(const QString& text);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Qt's own type-ahead looks in the current column only and knows nothing
    // of «ё»; typing goes to the title search instead (typed()).
    void keyboardSearch(const QString&) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followQuery();
    void fitRowHeight();           // as tall as the tallest cell font
    void fitNumberColumn();        // wide enough for the widest row number
    int numberColumnWidth() const; // what the widest row number needs

    CatalogueModel* model_;
    Query* query_;
    bool following_ = false;
};

} // namespace korvel
