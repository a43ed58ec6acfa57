// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/CatalogueModel.h"

#include "ui/AppState.h"
#include "view/ViewSelection.h"

namespace korvel {

namespace {

// The design font of each column's cells: Verdana for the number and the
// texts, MS Sans Serif for the owner's, holder's and date columns.
constexpr auto CellFamilies =
    std::to_array<const char*>({"Verdana", "Verdana", "Verdana", "Verdana", "Verdana",
                                "MS Sans Serif", "MS Sans Serif", "MS Sans Serif"});
// The constructor reads CellFamilies at every column index, so the table needs an entry for each
// column.
static_assert(schema::coversGrid(CellFamilies));

QFont designFont(const char* family, int pixels)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// Keeps the row count and each field's place in the result as of the last reset, and fetches cell
// texts from the query when a view asks. query and state are held by address and must outlive the
// model. Resolving the columns here lets a query that is already open show its rows at once.
CatalogueModel::CatalogueModel(Query& query, const AppState& state, QObject* parent)
    : QAbstractTableModel(parent), query_(&query), state_(&state), titles_(plainTitles()),
      numberColor_(49, 105, 197)
{
    // Column 0 uses the grid's own font (Verdana 11 px, blue); the others their own.
    for (int column = 0; column < ColumnCount; ++column)
        fonts_[column] = designFont(CellFamilies[column], 11);
    titleFont_ = designFont("Verdana", 9);
    titleFont_.setBold(true);
    titleFont_.setItalic(true);
    resolveColumns();
}

const char* CatalogueModel::fieldName(int column)
{
    return column >= 0 && column < ColumnCount ? schema::GridColumns[column].field : "";
}

// Looks the fields up by name once per reset, so data() can go by number. It changes rows_, so
// once a view is attached it must run between beginResetModel and endResetModel. Column 0 gets -1
// because its number is computed, not read.
void CatalogueModel::resolveColumns()
{
    rows_ = query_->isOpen() ? query_->rowCount() : 0;
    resultColumn_[0] = -1;
    for (int column = 1; column < ColumnCount; ++column)
        resultColumn_[column] =
            query_->isOpen()
                ? query_->columnIndex(QString::fromLatin1(schema::GridColumns[column].field))
                : -1;
}

int CatalogueModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : rows_;
}

int CatalogueModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CatalogueModel::data(const QModelIndex& index, int role) const
{
    // Checks against rows_, the count the views were last told, not the query's present one.
    if (!index.isValid() || index.row() >= rows_)
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Rows count from 0 and the numbers from 1: row 0 shows "1". The column stays blank until
        // the state is loaded.
        if (column == NumberColumn)
            return state_->loaded() ? QString::number(index.row() + 1) : QString();
        // A negative index means that the query is closed or gave no place for the field; the cell
        // stays blank.
        if (resultColumn_[column] < 0)
            return QString();
        return query_->value(index.row(), resultColumn_[column]);
    case Qt::TextAlignmentRole:
        if (column == 1)
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignCenter);
    case Qt::FontRole:
        return fonts_[column];
    case Qt::ForegroundRole:
        if (column == NumberColumn)
            return numberColor_;
        // While cellColor_ is invalid, the empty answer leaves the text colour to the view's
        // palette.
        if (cellColor_.isValid())
            return cellColor_;
        return {};
    default:
        return {};
    }
}

QVariant CatalogueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return titles_[section];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    case Qt::FontRole:
        return titleFont_;
    default:
        return {};
    }
}

Qt::ItemFlags CatalogueModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString CatalogueModel::title(int column) const
{
    return column >= 0 && column < ColumnCount ? titles_[column] : QString();
}

void CatalogueModel::setTitle(int column, const QString& text)
{
    // An unchanged title sends no signal, so the header is not redrawn for nothing.
    if (column < 0 || column >= ColumnCount || titles_[column] == text)
        return;
    titles_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void CatalogueModel::setTitles(const std::array<QString, ColumnCount>& titles)
{
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QFont CatalogueModel::cellFont(int column) const
{
    return column >= 0 && column < ColumnCount ? fonts_[column] : QFont();
}

void CatalogueModel::setCellFont(const QFont& font)
{
    // Replaces the design font of every column, the number column's included.
    fonts_.fill(font);
    // With no rows, rows_ - 1 would be -1 and the range would have no valid last cell.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1), {Qt::FontRole});
    // Sent even when there are no rows, and only after fonts_ is filled: the grid answers by
    // reading cellFont() to fit its row height and number column.
    emit cellFontsChanged();
}

void CatalogueModel::setCellColor(const QColor& color)
{
    cellColor_ = color;
    // The chosen colour also replaces the number column's own, so the whole row matches.
    numberColor_ = color;
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, ColumnCount - 1), {Qt::ForegroundRole});
}

QFont CatalogueModel::titleFont() const
{
    return titleFont_;
}

void CatalogueModel::setTitleFont(const QFont& font)
{
    titleFont_ = font;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void CatalogueModel::queryEvent(Query::Event event)
{
    // A move changes no cell, and a reset would make the views drop their current row and
    // selection.
    if (event == Query::Event::Moved)
        return;
    // Any other event may change the rows or the fields, so everything is resolved anew. The views
    // lose their current row here, which is why the grid must handle the same event after the
    // model.
    beginResetModel();
    resolveColumns();
    endResetModel();
}

} // namespace korvel
