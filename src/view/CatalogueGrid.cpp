// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/CatalogueGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/AppState.h"
#include "ui/SystemColors.h"
#include "view/CatalogueModel.h"

namespace korvel {

namespace {

// Column "#": the grid's own background (normal or selected), then the row
// number right-aligned, 3 pixels in from the right edge and 2 below the top.
class RowNumberDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (index.column() != CatalogueModel::NumberColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        const QString text = background.text;
        background.text.clear();
        const QWidget* widget = option.widget;
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        if (text.isEmpty())
            return;
        painter->save();
        painter->setFont(background.font);
        const bool selected = option.state & QStyle::State_Selected;
        // The numbers' own colour where it reads on the grid, else the text's.
        const QColor number = selected ? option.palette.color(QPalette::HighlightedText)
                                       : readableOn(background.palette.color(QPalette::Text),
                                                    option.palette.color(QPalette::Base),
                                                    {option.palette.color(QPalette::Text)});
        painter->setPen(number);
        const QFontMetrics metrics(background.font);
        const int left = option.rect.right() + 1 - metrics.horizontalAdvance(text) - 3;
        const int top = option.rect.top() + 2;
        painter->drawText(QPoint(left, top + metrics.ascent()), text);
        painter->restore();
    }
};

} // namespace

CatalogueGrid::CatalogueGrid(Query& query, const AppState& state, QWidget* parent)
    : QTableView(parent), model_(new CatalogueModel(query, state, this)), query_(&query)
{
    setModel(model_);
    setItemDelegate(new RowNumberDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setMouseTracking(true);
    verticalHeader()->hide();
    // Rows of one fixed height: nothing measures the rows of a large catalogue.
    // The height follows the cell fonts.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowHeight();
    connect(model_, &CatalogueModel::cellFontsChanged, this, &CatalogueGrid::fitRowHeight);
    // Row 100 000 needs more room than row 99: the «#» column grows with the
    // rows and with the cell font, never cutting a number on the left.
    connect(model_, &CatalogueModel::cellFontsChanged, this, &CatalogueGrid::fitNumberColumn);
    connect(model_, &QAbstractItemModel::modelReset, this, &CatalogueGrid::fitNumberColumn);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &CatalogueGrid::fitNumberColumn);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setMouseTracking(true);
    // The header takes its mouse events on its own viewport, as the grid does.
    horizontalHeader()->viewport()->setMouseTracking(true);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CatalogueGrid::titleClicked);
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& index) { emit cellClicked(index.column()); });
    connect(this, &QTableView::doubleClicked, this, [this] { emit doubleClicked(); });
    // Keep the selection visible without focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

int CatalogueGrid::numberColumnWidth() const
{
    // The widest number the grid shows, 3 pixels in from the right as the
    // numbers are drawn and as much on the left.
    const QFontMetrics metrics(model_->cellFont(CatalogueModel::NumberColumn));
    const QString widest = QString::number(qMax(1, model_->rowCount()));
    return metrics.horizontalAdvance(widest) + 6;
}

void CatalogueGrid::fitNumberColumn()
{
    if (columnWidth(CatalogueModel::NumberColumn) < numberColumnWidth())
        setColumnWidth(CatalogueModel::NumberColumn, numberColumnWidth());
}

void CatalogueGrid::fitRowHeight()
{
    int text = fontMetrics().height();
    for (int column = 0; column < CatalogueModel::ColumnCount; ++column)
        text = qMax(text, QFontMetrics(model_->cellFont(column)).height());
    verticalHeader()->setDefaultSectionSize(text + 6);
}

void CatalogueGrid::queryEvent(Query::Event event)
{
    if (event == Query::Event::Opened || event == Query::Event::Moved ||
        event == Query::Event::Executed)
        followQuery();
}

void CatalogueGrid::followQuery()
{
    const int position = query_->isOpen() ? query_->position() : -1;
    following_ = true;
    if (position >= 1 && position <= model_->rowCount()) {
        const QModelIndex target = model_->index(position - 1, qMax(0, currentIndex().column()));
        setCurrentIndex(target);
        scrollTo(target);
    } else {
        setCurrentIndex(QModelIndex());
    }
    following_ = false;
}

std::array<int, schema::GridColumnCount> CatalogueGrid::columnWidths() const
{
    std::array<int, schema::GridColumnCount> widths{};
    for (int column = 0; column < schema::GridColumnCount; ++column)
        widths[column] = columnWidth(column);
    return widths;
}

void CatalogueGrid::setColumnWidths(const std::array<int, schema::GridColumnCount>& widths)
{
    std::array<int, schema::GridColumnCount> fitted = widths;
    // A number column widened to its widest row number (or to the least width
    // the header gives a column) takes the room from the title, so the columns
    // still fit where they were given.
    const int least = std::max(numberColumnWidth(), horizontalHeader()->minimumSectionSize());
    const int grown = least - fitted[CatalogueModel::NumberColumn];
    if (grown > 0) {
        fitted[CatalogueModel::NumberColumn] += grown;
        fitted[CatalogueModel::TitleColumn] =
            std::max(0, fitted[CatalogueModel::TitleColumn] - grown);
    }
    for (int column = 0; column < schema::GridColumnCount; ++column)
        setColumnWidth(column, fitted[column]);
}

void CatalogueGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (following_ || !current.isValid() || !query_->isOpen())
        return;
    if (current.row() + 1 != query_->position())
        query_->moveTo(current.row() + 1);
}

void CatalogueGrid::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
    emit pointerMoved();
}

void CatalogueGrid::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool command =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // A blank moves nothing: no title is looked for by its leading blank.
    if (!command && !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace()) {
        emit typed(text);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool CatalogueGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The title row is part of the grid: moving over it, and dragging a title
    // border, is a pointer move over the grid too.
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseMove)
        emit pointerMoved();
    return QTableView::eventFilter(watched, event);
}

} // namespace korvel
