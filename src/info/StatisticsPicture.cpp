// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/StatisticsPicture.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// Paints a set of loan charts in three rows, both on the widget and into an image. setStatistics()
// stores the data and asks for a repaint; paintEvent() and image() each set up a painter and leave
// the layout to paintInto(), which divides the area and calls drawRows() or drawColumns() for each
// chart. Sizes derive from the painter's font, so that font must be set before paintInto() is
// called.
struct Colours
{
    QColor face, text, bar, barText, line;
};

// Read from the palette at each painting, so a changed colour scheme needs no further handling.
Colours coloursOf(const QPalette& palette)
{
    return {palette.color(QPalette::Window), palette.color(QPalette::WindowText),
            palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText),
            palette.color(QPalette::Mid)};
}

// Saves and restores the painter, so the bold font does not leak into the labels, whose widths
// were measured with the normal one.
void drawTitle(QPainter& p, const QRect& area, const QString& title, const Colours& c)
{
    QFont bold = p.font();
    bold.setBold(true);
    p.save();
    p.setFont(bold);
    p.setPen(c.text);
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    p.restore();
}

// Bars lying down: the label on the left, the bar, its number after it.
void drawRows(QPainter& p, const QRect& area, const loans::Chart& chart, const Colours& c,
              const QString& empty)
{
    const QFontMetrics metrics(p.font());
    const int line = metrics.height() + metrics.height() / 3;
    drawTitle(p, area, chart.title, c);
    QRect body = area.adjusted(0, line + 2, 0, 0);
    if (chart.bars.empty()) {
        p.setPen(c.text);
        p.drawText(body, Qt::AlignLeft | Qt::AlignTop, empty);
        return;
    }
    // At least one row is drawn even if the area is too low. With 10 bars, lines of 20 and a body
    // 95 high, 4 rows appear and the note below them counts the other 6.
    const int shownRows = std::max(1, std::min<int>(int(chart.bars.size()), body.height() / line));
    const QFontMetricsF exact(p.font());
    // Starting at 1 avoids a division by zero when all counts are 0. Bars that do not fit are
    // measured as well, so the scale does not depend on how many are shown.
    int largest = 1;
    int numberWidth = 0;
    for (const loans::Bar& bar : chart.bars) {
        largest = std::max(largest, bar.count);
        numberWidth = std::max(numberWidth, metrics.horizontalAdvance(QString::number(bar.count)));
    }
    const int labelWidth = labelColumnWidth(exact, chart.bars, body.width() * 3 / 5);
    const int gap = metrics.averageCharWidth();
    // The three gaps stand after the label, after the bar and within the number's rectangle.
    const int barSpace = std::max(1, body.width() - labelWidth - numberWidth - 3 * gap);
    for (int i = 0; i < shownRows; ++i) {
        const loans::Bar& bar = chart.bars[size_t(i)];
        const int top = body.top() + i * line;
        const QRect labelRect(body.left(), top, labelWidth, line);
        p.setPen(c.text);
        p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                   exact.elidedText(bar.label, Qt::ElideRight, labelWidth));
        // The largest count fills the space: with 120 pixels and a largest count of 12, a count of
        // 3 gets 30. A count above 0 gets at least 2 pixels, so it stays visible.
        const int length = std::max(bar.count > 0 ? 2 : 0, barSpace * bar.count / largest);
        const QRect barRect(labelRect.right() + gap, top + line / 6, length, line - line / 3);
        p.fillRect(barRect, c.bar);
        p.setPen(c.text);
        p.drawText(QRect(barRect.right() + gap, top, numberWidth + gap, line),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(bar.count));
    }
    if (shownRows < int(chart.bars.size())) {
        p.setPen(c.text);
        p.drawText(QRect(body.left(), body.top() + shownRows * line, body.width(), line),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("… и ещё %1").arg(int(chart.bars.size()) - shownRows));
    }
}

// Columns standing up: the number above each, the month below.
void drawColumns(QPainter& p, const QRect& area, const loans::Chart& chart, const Colours& c)
{
    const QFontMetrics metrics(p.font());
    const int line = metrics.height() + metrics.height() / 3;
    drawTitle(p, area, chart.title, c);
    const QRect body = area.adjusted(0, line + 2, 0, 0);
    // At least 1, so that an empty chart does not divide by zero and still shows its title and
    // base line.
    const int count = std::max<int>(1, int(chart.bars.size()));
    const int slot = body.width() / count;
    int largest = 1;
    for (const loans::Bar& bar : chart.bars)
        largest = std::max(largest, bar.count);
    // The month labels stand on two lines when one does not fit the slot.
    const bool twoLines = metrics.horizontalAdvance(QStringLiteral("00.00")) + 2 > slot;
    const int labelHeight = twoLines ? 2 * metrics.height() : metrics.height();
    const int bottom = body.bottom() - labelHeight - 2;
    // One line is kept free above the highest column for its number.
    const int height = std::max(1, bottom - body.top() - line);
    p.setPen(c.line);
    p.drawLine(body.left(), bottom, body.left() + slot * count, bottom);
    for (int i = 0; i < int(chart.bars.size()); ++i) {
        const loans::Bar& bar = chart.bars[size_t(i)];
        const int left = body.left() + i * slot;
        const int barHeight = std::max(bar.count > 0 ? 2 : 0, height * bar.count / largest);
        // A sixth of the slot stays free on either side: a slot of 36 holds a column 24 wide,
        // starting 6 in.
        const QRect barRect(left + slot / 6, bottom - barHeight, slot - slot / 3, barHeight);
        p.fillRect(barRect, c.bar);
        p.setPen(c.text);
        p.drawText(QRect(left, barRect.top() - line, slot, line),
                   Qt::AlignHCenter | Qt::AlignBottom, QString::number(bar.count));
        QString label = bar.label;
        // Breaks the label at its dot: "03.24" becomes "03" above "24".
        if (twoLines)
            label.replace(u'.', u'\n');
        p.drawText(QRect(left, bottom + 2, slot, labelHeight), Qt::AlignHCenter | Qt::AlignTop,
                   label);
    }
}

} // namespace

StatisticsPicture::StatisticsPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picture"));
    // Qt fills the whole widget before paintEvent(), including the margin that paintInto() does
    // not cover.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

void StatisticsPicture::setStatistics(loans::CatalogueStatistics statistics)
{
    statistics_ = std::move(statistics);
    update();
}

// Three charts share the top row, two the second, and the columns take the rest. For a height of
// 430 and a gap of 15, the first two rows get (430 - 30) * 3 / 10 = 120 each, and the last starts
// 270 below the top.
void StatisticsPicture::paintInto(QPainter& p, const QRect& area) const
{
    const Colours c = coloursOf(palette());
    p.save();
    p.fillRect(area, c.face);
    const QFontMetrics metrics(p.font());
    const int gap = metrics.height();
    const int third = (area.width() - 2 * gap) / 3;
    const int half = (area.width() - gap) / 2;
    const int rowHeight = (area.height() - 2 * gap) * 3 / 10;
    const loans::CatalogueStatistics& s = statistics_;
    const QString none = QStringLiteral("Нет дисков");
    const int top = area.top();
    drawRows(p, QRect(area.left(), top, third, rowHeight), s.byType, c, none);
    drawRows(p, QRect(area.left() + third + gap, top, third, rowHeight), s.byGenre, c, none);
    drawRows(p, QRect(area.left() + 2 * (third + gap), top, third, rowHeight), s.byOwner, c, none);
    const int second = top + rowHeight + gap;
    drawRows(p, QRect(area.left(), second, half, rowHeight), s.whereNow, c, none);
    // A copy, because the total is added to its title and the stored statistics must stay as they
    // are. The total also includes bars for which drawRows() finds no room.
    loans::Chart overdue = s.overdue;
    int late = 0;
    for (const loans::Bar& bar : overdue.bars)
        late += bar.count;
    overdue.title += QStringLiteral(": %1").arg(late);
    drawRows(p, QRect(area.left() + half + gap, second, half, rowHeight), overdue, c,
             QStringLiteral("Просроченных дисков нет"));
    const int lastRow = second + rowHeight + gap;
    loans::Chart months = s.perMonth;
    // A problem with the history is only noted in the title; the chart is drawn with whatever data
    // it has.
    if (!s.historyProblem.isEmpty())
        months.title += QStringLiteral(" (история выдачи не прочитана)");
    drawColumns(p, QRect(area.left(), lastRow, area.width(), area.bottom() - lastRow), months, c);
    p.restore();
}

// Rounded up, so that the widest label is not elided for a fraction of a pixel: 41.2 gives 42. The
// limit leaves room for the bars: in a body 300 wide it is 180, and longer labels are elided.
int labelColumnWidth(const QFontMetricsF& metrics, const std::vector<loans::Bar>& bars, int limit)
{
    qreal widest = 0;
    for (const loans::Bar& bar : bars)
        widest = std::max(widest, metrics.horizontalAdvance(bar.label));
    return std::min(int(std::ceil(widest)), limit);
}

// The image has scale times the widget's pixels, but the device pixel ratio keeps the painting in
// widget coordinates: 400 by 300 at scale 2 gives 800 by 600 pixels with the same layout.
QImage StatisticsPicture::image(qreal scale) const
{
    QImage picture(size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    QPainter painter(&picture);
    painter.setFont(font());
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A new QImage is uninitialised, and paintInto() leaves out the margin of 4, so the whole
    // rectangle is filled first.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    paintInto(painter, rect().adjusted(4, 4, -4, -4));
    return picture;
}

// Uses the same font and margin as image(), so both show the same layout.
void StatisticsPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    paintInto(painter, rect().adjusted(4, 4, -4, -4));
}

} // namespace korvel
