// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/CataloguePrint.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "view/CatalogueModel.h"
#include "view/ViewSelection.h"

namespace korvel {

namespace {

// The grid's columns as a file or page names them, without rows.
ShownDiscs shownColumns(const CatalogueModel& model)
{
    ShownDiscs discs;
    // The plain titles: the grid's sort mark would become part of a
    // spreadsheet's column name. The order is named in the title line instead.
    for (int column = 0; column < CatalogueModel::ColumnCount; ++column) {
        discs.titles << plainTitles()[std::size_t(column)];
        const std::optional<SortItem> sort = sortItemForColumn(column);
        if (sort && model.title(column) == sortInfo(*sort).markedTitle)
            discs.order = sortInfo(*sort).caption.toLower();
    }
    for (int column = 0; column < CatalogueModel::ColumnCount; ++column) {
        if (QLatin1String(schema::GridColumns[std::size_t(column)].field) == QLatin1String("NAM"))
            discs.titleColumn = column;
    }
    return discs;
}

QStringList rowCells(const CatalogueModel& model, int row)
{
    QStringList cells;
    for (int column = 0; column < CatalogueModel::ColumnCount; ++column)
        cells << model.data(model.index(row, column), Qt::DisplayRole).toString();
    return cells;
}

int commentColumn(const CatalogueModel& model)
{
    const Query& query = model.query();
    return query.isOpen() ? query.columnIndex(QStringLiteral("COMM")) : -1;
}

} // namespace

ShownDiscs shownDiscs(const CatalogueModel& model)
{
    ShownDiscs discs = shownColumns(model);
    const Query& query = model.query();
    const int comment = commentColumn(model);
    const int rows = model.rowCount();
    discs.rows.reserve(rows);
    discs.comments.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        discs.rows << rowCells(model, row);
        discs.comments << (comment >= 0 ? query.value(row, comment) : QString());
    }
    return discs;
}

TextRows shownDiscRows(const CatalogueModel& model, QString& order)
{
    const ShownDiscs columns = shownColumns(model);
    order = columns.order;
    TextRows rows;
    rows.titles = columns.titles;
    rows.titles << QStringLiteral("Комментарий");
    rows.freeTextColumns = {columns.titleColumn, int(columns.titles.size())};
    rows.rowCount = model.rowCount();
    const int comment = commentColumn(model);
    rows.row = [&model, comment](int row) {
        QStringList cells = rowCells(model, row);
        cells << (comment >= 0 ? model.query().value(row, comment) : QString());
        return cells;
    };
    return rows;
}

namespace {

// Sizes in points (1/72 inch), turned into the device's pixels when printing.
constexpr double BodyPoints = 9;
constexpr double SmallestBodyPoints = 6;
constexpr double TitlePoints = 12;
constexpr double FooterPoints = 8;
constexpr double CellPaddingPoints = 2.5;
constexpr double GapPoints = 6;
constexpr double LinePoints = 0.5;
// No column takes more than this share of the page before the widths are
// shared, so one long comment does not squeeze the other columns; a word of
// free text wider than this is the only word ever broken.
constexpr double WidestShare = 0.3;

QFont pointFont(double points, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Unshaped text keeps "fi" and "ffi" as letters: a ligature glyph would
    // reach the PDF's text layer as one character, and a search for "film"
    // in the printed file would miss it.
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// QTextLayout breaks lines only at its own separator.
QString forLayout(QString text)
{
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// A text laid out in lines of one width, each lineHeight below the last. A
// text that must keep its words whole wraps at spaces only; free text breaks
// inside a word only when the word alone is wider than the line.
class WrappedText
{
public:
    WrappedText(const QString& text, const QFont& font, QPaintDevice* device, double width,
                double lineHeight, bool mayBreakWords)
        : layout_(forLayout(text), font, device), lineHeight_(lineHeight)
    {
        QTextOption option;
        option.setWrapMode(mayBreakWords ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                         : QTextOption::WordWrap);
        layout_.setTextOption(option);
        layout_.beginLayout();
        for (double y = 0;; y += lineHeight) {
            QTextLine line = layout_.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(1.0, width));
            line.setPosition(QPointF(0, y));
        }
        layout_.endLayout();
    }

    int lineCount() const { return std::max(1, layout_.lineCount()); }

    // Draws lines first .. first + count - 1 with line first at topLeft.
    void draw(QPainter& painter, const QPointF& topLeft, int first, int count) const
    {
        const QPointF origin = topLeft - QPointF(0, first * lineHeight_);
        for (int i = first; i < std::min(first + count, layout_.lineCount()); ++i)
            layout_.lineAt(i).draw(&painter, origin);
    }

private:
    QTextLayout layout_;
    double lineHeight_;
};

// The fonts and sizes of one print, in the device's pixels.
struct Metrics
{
    Metrics(QPaintDevice& device, double bodyPoints)
        : body(pointFont(bodyPoints, false)), head(pointFont(bodyPoints, true)),
          title(pointFont(TitlePoints, true)), footer(pointFont(FooterPoints, false)),
          pixelsPerPoint(device.logicalDpiY() / 72.0)
    {
        bodyLine = QFontMetricsF(body, &device).lineSpacing();
        headLine = QFontMetricsF(head, &device).lineSpacing();
        titleLine = QFontMetricsF(title, &device).lineSpacing();
        footerLine = QFontMetricsF(footer, &device).lineSpacing();
        padding = CellPaddingPoints * pixelsPerPoint;
        gap = GapPoints * pixelsPerPoint;
        line = LinePoints * pixelsPerPoint;
    }

    QFont body, head, title, footer;
    double pixelsPerPoint;
    double bodyLine = 0, headLine = 0, titleLine = 0, footerLine = 0;
    double padding = 0, gap = 0, line = 0;
};

// What each column must hold (its widest word: a date, a name's longest part)
// and what it would take to print every value on one line, padding included.
struct ColumnNeeds
{
    std::vector<double> floor, natural;

    double floorTotal() const { return std::accumulate(floor.begin(), floor.end(), 0.0); }
};

ColumnNeeds needsOf(const TextTable& table, QPaintDevice& device, const Metrics& m,
                    double pageWidth)
{
    const int columns = static_cast<int>(table.titles.size());
    ColumnNeeds needs{std::vector<double>(columns, 0), std::vector<double>(columns, 0)};
    const QFontMetricsF body(m.body, &device);
    const QFontMetricsF head(m.head, &device);
    auto measure = [&](int column, const QString& text, const QFontMetricsF& metrics) {
        for (const QString& line : forLayout(text).split(QChar::LineSeparator)) {
            const double width = metrics.horizontalAdvance(line);
            needs.natural[column] = std::max(needs.natural[column], width);
            if (width <= needs.floor[column])
                continue; // no word of it is wider
            for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                needs.floor[column] =
                    std::max(needs.floor[column], metrics.horizontalAdvance(word));
        }
    };
    for (int column = 0; column < columns; ++column)
        measure(column, table.titles[column], head);
    for (const QStringList& row : table.rows)
        for (int column = 0; column < columns && column < row.size(); ++column)
            measure(column, row[column], body);

    const double cap = pageWidth * WidestShare;
    for (int column = 0; column < columns; ++column) {
        double& floor = needs.floor[column];
        double& natural = needs.natural[column];
        if (table.freeTextColumns.contains(column))
            floor = std::min(floor, cap);
        natural = std::max(std::min(natural, cap), floor) + 2 * m.padding;
        floor += 2 * m.padding;
    }
    return needs;
}

// Each column gets its floor first; what the page has left goes to the
// columns that hold more, in proportion to how much more they would take to
// print every value on one line. A page wider than every want is shared by
// the widths reached. Floors wider than the page all give up the same share.
std::vector<double> shareOfPage(const ColumnNeeds& needs, double pageWidth)
{
    std::vector<double> widths = needs.floor;
    const double floorTotal = needs.floorTotal();
    if (floorTotal >= pageWidth) {
        for (double& width : widths)
            width *= pageWidth / floorTotal;
        return widths;
    }
    const double left = pageWidth - floorTotal;
    const double wants =
        std::accumulate(needs.natural.begin(), needs.natural.end(), 0.0) - floorTotal;
    const double given = wants > 0 ? std::min(1.0, left / wants) : 0;
    for (std::size_t column = 0; column < widths.size(); ++column)
        widths[column] += (needs.natural[column] - needs.floor[column]) * given;
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    if (total < pageWidth && total > 0)
        for (double& width : widths)
            width *= pageWidth / total;
    return widths;
}

// Where each row, or each part of a row taller than a page, goes.
struct Slice
{
    int row;
    int firstLine;
    int lineCount;
};
using Page = std::vector<Slice>;

int lineCountOf(const QString& text, const QFont& font, const QFontMetricsF& metrics,
                QPaintDevice& device, double width, double lineHeight, bool mayBreakWords)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) &&
        metrics.horizontalAdvance(text) <= width)
        return 1;
    return WrappedText(text, font, &device, width, lineHeight, mayBreakWords).lineCount();
}

// The body size at which every column's floor fits the page: the usual size
// when it does, smaller (to a readable least) when the words are too wide.
double bodyPointsFor(const TextTable& table, QPaintDevice& device, double pageWidth)
{
    double points = BodyPoints;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const Metrics m(device, points);
        const ColumnNeeds needs = needsOf(table, device, m, pageWidth);
        const double padding = 2 * m.padding * double(needs.floor.size());
        const double words = needs.floorTotal() - padding;
        if (needs.floorTotal() <= pageWidth || words <= 0 || points <= SmallestBodyPoints)
            break;
        // Text widths follow the size closely; a little under keeps rounding
        // from leaving one column a hair short.
        points = std::max(SmallestBodyPoints, points * (pageWidth - padding) / words * 0.98);
    }
    return points;
}

} // namespace

CataloguePrint::CataloguePrint(TextTable table, QString titleLine)
    : table_(std::move(table)), titleLine_(std::move(titleLine))
{
}

int CataloguePrint::print(QPagedPaintDevice& device) const
{
    const QRectF pageRect =
        QRectF(QPointF(0, 0), device.pageLayout().paintRectPixels(device.logicalDpiX()).size());
    const double pageWidth = pageRect.width();
    const Metrics m(device, bodyPointsFor(table_, device, pageWidth));
    const ColumnNeeds needs = needsOf(table_, device, m, pageWidth);
    widths_ = shareOfPage(needs, pageWidth);
    const int columns = static_cast<int>(widths_.size());
    // Words wider than a squeezed column break rather than run into the next.
    const bool squeezed = needs.floorTotal() > pageWidth;
    auto mayBreakWords = [&](int column) {
        return squeezed || table_.freeTextColumns.contains(column);
    };
    auto textWidth = [&](int column) { return std::max(1.0, widths_[column] - 2 * m.padding); };

    // --- Measure ---
    const WrappedText title(titleLine_, m.title, &device, pageWidth, m.titleLine, true);
    const double titleHeight = title.lineCount() * m.titleLine + m.gap;
    int headLines = 1;
    for (int column = 0; column < columns; ++column)
        headLines = std::max(headLines, WrappedText(table_.titles[column], m.head, &device,
                                                    textWidth(column), m.headLine, squeezed)
                                            .lineCount());
    const double headHeight = headLines * m.headLine + 2 * m.padding;
    const double footerHeight = m.footerLine + m.gap;
    const double bodyBottom = pageRect.height() - footerHeight;

    const QFontMetricsF bodyMetrics(m.body, &device);
    std::vector<Page> pages(1);
    double y = titleHeight + headHeight;
    auto roomOn = [&](double top) {
        return static_cast<int>(std::floor((bodyBottom - top - 2 * m.padding) / m.bodyLine));
    };
    const int freshRoom = std::max(1, roomOn(headHeight));
    for (int row = 0; row < static_cast<int>(table_.rows.size()); ++row) {
        const QStringList& cells = table_.rows[row];
        int lines = 1;
        for (int column = 0; column < columns && column < cells.size(); ++column)
            lines =
                std::max(lines, lineCountOf(cells[column], m.body, bodyMetrics, device,
                                            textWidth(column), m.bodyLine, mayBreakWords(column)));
        int first = 0;
        while (first < lines) {
            const int remaining = lines - first;
            int room = roomOn(y);
            const bool emptyPage = pages.back().empty();
            if (remaining > room && !emptyPage &&
                (first > 0 || remaining <= freshRoom || room < 1)) {
                pages.emplace_back();
                y = headHeight;
                continue;
            }
            room = std::max(room, 1);
            const int count = std::min(remaining, room);
            pages.back().push_back({row, first, count});
            y += count * m.bodyLine + 2 * m.padding;
            first += count;
        }
    }

    // --- Paint ---
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    QPen pen(QColor(0x80, 0x80, 0x80));
    pen.setWidthF(m.line);
    const QColor headFill(0xE8, 0xE8, 0xE8);

    auto drawRow = [&](double top, double height, const QStringList& cells, const QFont& font,
                       double lineHeight, int firstLine, int lineCount, bool heading) {
        double x = 0;
        for (int column = 0; column < columns; ++column) {
            const QRectF cell(x, top, widths_[column], height);
            if (heading)
                painter.fillRect(cell, headFill);
            painter.setPen(pen);
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            const QString text = column < cells.size() ? cells[column] : QString();
            if (!text.isEmpty()) {
                const WrappedText wrapped(text, font, &device, textWidth(column), lineHeight,
                                          heading ? squeezed : mayBreakWords(column));
                wrapped.draw(painter, QPointF(x + m.padding, top + m.padding), firstLine,
                             lineCount);
            }
            x += widths_[column];
        }
    };

    const int pageCount = static_cast<int>(pages.size());
    for (int index = 0; index < pageCount; ++index) {
        if (index > 0 && !device.newPage()) {
            painter.end();
            return 0;
        }
        double top = 0;
        if (index == 0) {
            painter.setPen(Qt::black);
            title.draw(painter, QPointF(0, 0), 0, title.lineCount());
            top = titleHeight;
        }
        drawRow(top, headHeight, table_.titles, m.head, m.headLine, 0, headLines, true);
        top += headHeight;
        for (const Slice& slice : pages[index]) {
            const double height = slice.lineCount * m.bodyLine + 2 * m.padding;
            drawRow(top, height, table_.rows[slice.row], m.body, m.bodyLine, slice.firstLine,
                    slice.lineCount, false);
            top += height;
        }
        painter.setFont(m.footer);
        painter.setPen(Qt::black);
        const QRectF foot(0, pageRect.height() - m.footerLine, pageWidth, m.footerLine);
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("Страница %1 из %2").arg(index + 1).arg(pageCount));
    }
    painter.end();
    return pageCount;
}

} // namespace korvel
