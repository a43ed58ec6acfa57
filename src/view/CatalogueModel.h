// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <array>

#include "store/CatalogueSchema.h"
#include "store/engine/Query.h"

namespace korvel {

struct AppState;

// The eight grid columns over the main data set: "#" (the row number, only while
// a catalogue is loaded) and NAM TYP GEN OWN WHER DAT DAT2. Cells are read from
// the query's snapshot when drawn; a reset costs nothing per row.
//
// The query has one observer, owned by the main window; it forwards every event
// to queryEvent() so the model resets when the result changes.
class CatalogueModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int ColumnCount = schema::GridColumnCount;
    static constexpr int NumberColumn = 0;
    static constexpr int TitleColumn = 1;

    CatalogueModel(Query& query, const AppState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Column titles (the sort commands mark them, TableClr restores them).
    QString title(int column) const;
    void setTitle(int column, const QString& text);
    void setTitles(const std::array<QString, ColumnCount>& titles);

    // Fonts: the design fonts per column, or one font for all eight cells / titles.
    QFont cellFont(int column) const;
    void setCellFont(const QFont& font);
    void setCellColor(const QColor& color);
    QFont titleFont() const;
    void setTitleFont(const QFont& font);

    // The query's field names for the columns 1 to 7.
    static const char* fieldName(int column);

    // Opened, Closed and Executed reset the model; Moved changes nothing here.
    void queryEvent(Query::Event event);

    Query& query() const { return *query_; }

signals:
    void cellFontsChanged();

private:
    void resolveColumns();

    Query* query_;
    const AppState* state_;
    std::array<QString, ColumnCount> titles_;
    std::array<QFont, ColumnCount> fonts_;
    std::array<int, ColumnCount> resultColumn_{};
    QColor numberColor_;
    QColor cellColor_;
    QFont titleFont_;
    int rows_ = 0;
};

} // namespace korvel
