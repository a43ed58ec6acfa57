// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/OptionsPageIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace korvel {

namespace {

// Draws the icons shown beside the rows of the options dialog's page list, so they need no image
// files. The page number picks one painter function from a table, the function draws on a
// transparent square pixmap, and the result is wrapped in a QIcon. Apart from the letter, the
// drawings use fixed coordinates for a 16-pixel square, so changing Side alone would not scale
// them.
constexpr int Side = 16;

void drawFonts(QPainter& p)
{
    QFont font(QStringLiteral("Serif"));
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRect(0, 0, Side, Side), Qt::AlignCenter, QStringLiteral("A"));
}

void drawColours(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    const QColor colours[] = {QColor(220, 40, 40), QColor(40, 170, 60), QColor(40, 80, 220),
                              QColor(240, 200, 40)};
    // Circles six wide placed at 1 and 8 span 1 to 7 and 8 to 14, so their one-pixel outlines just
    // meet at 7.5.
    const QPoint places[] = {{1, 1}, {8, 1}, {1, 8}, {8, 8}};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.drawEllipse(QRect(places[i], QSize(6, 6)));
    }
}

void drawConfirmations(QPainter& p)
{
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(Qt::white);
    p.drawRect(1, 1, 13, 13);
    p.setPen(QPen(QColor(20, 140, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygon({{4, 8}, {7, 11}, {12, 4}}));
}

void drawReminders(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 250, 220));
    p.drawEllipse(QRect(1, 1, 13, 13));
    p.setPen(QPen(QColor(160, 20, 20), 1.5));
    p.drawLine(QPointF(8, 8), QPointF(8, 3.5));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
}

void drawControl(QPainter& p)
{
    // A mouse: the double-click action.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(230, 230, 230));
    p.drawRoundedRect(QRectF(3.5, 1.5, 9, 13), 4, 4);
    p.drawLine(QPointF(8, 1.5), QPointF(8, 6.5));
    p.drawLine(QPointF(3.5, 6.5), QPointF(12.5, 6.5));
    // The left button ends at 4 + 3.5 = 7.5, where the one-pixel centre line at x = 8 begins, and
    // at 2.5 + 3.5 = 6, the upper edge of the line at y = 6.5.
    p.fillRect(QRectF(4, 2.5, 3.5, 3.5), QColor(60, 110, 200));
}

void drawSizes(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(1, 3, 13, 10);
    p.fillRect(QRect(2, 4, 12, 2), QColor(40, 80, 180));
    p.setPen(QPen(QColor(40, 80, 180), 1));
    p.drawLine(4, 9, 11, 9);
    p.drawLine(4, 9, 6, 7);
    p.drawLine(4, 9, 6, 11);
    p.drawLine(11, 9, 9, 7);
    p.drawLine(11, 9, 9, 11);
}

void drawShortcuts(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(1, 1, 13, 13);
    // The curved arrow of a link.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(20, 90, 200), 1.5));
    QPainterPath arc;
    arc.moveTo(4, 12);
    arc.cubicTo(4, 7, 6, 5, 11, 5);
    p.drawPath(arc);
    p.setBrush(QColor(20, 90, 200));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({{10, 2}, {13.5, 5}, {10, 8}}));
}

} // namespace

QIcon optionsPageIcon(int page)
{
    using Painter = void (*)(QPainter&);
    // The index is the row in the dialog's page list, so both must keep the same order; a number
    // outside the table gives a null icon.
    static const Painter painters[] = {drawFonts,   drawColours, drawConfirmations, drawReminders,
                                       drawControl, drawSizes,   drawShortcuts};
    if (page < 0 || page >= int(std::size(painters)))
        return {};
    QPixmap pixmap(Side, Side);
    // A new pixmap has undefined content, so it is cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painters[page](painter);
    // Painting has to end before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace korvel
