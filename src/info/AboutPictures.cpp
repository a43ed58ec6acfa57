// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/AboutPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace korvel::aboutpictures {

namespace {

// Draws three small icons in code, so that no image files are needed. Each public function starts
// from a transparent square, paints on it with antialiasing and returns it by value. Later shapes
// cover earlier ones, so the order of the drawing calls matters. Coordinates are pixels with y
// growing downwards and are written for this size; changing it alone would not scale the drawings.
constexpr int Size = 32;

// A new QPixmap has undefined content, so it must be filled before anything is painted.
QPixmap blank()
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// An arrow head at the end of an arc, pointing along the direction of travel.
void arrowHead(QPainter& painter, QPointF tip, qreal angleDegrees)
{
    // The tip lies at the origin and the head points along +x, so translating and then rotating
    // turns it about its tip.
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-6, -4);
    head.lineTo(-6, 4);
    head.closeSubpath();
    painter.save();
    painter.translate(tip);
    painter.rotate(angleDegrees);
    // The colour comes from the current pen, so the caller sets the pen of the arc first.
    painter.fillPath(head, painter.pen().color());
    painter.restore();
}

} // namespace

QPixmap updatePicture()
{
    QPixmap pixmap = blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // The globe.
    QRadialGradient sea(QPointF(12, 11), 16);
    sea.setColorAt(0, QColor(0x8c, 0xc8, 0xff));
    sea.setColorAt(1, QColor(0x1f, 0x5f, 0xb4));
    painter.setPen(QPen(QColor(0x12, 0x3c, 0x78), 1));
    painter.setBrush(sea);
    painter.drawEllipse(QRectF(5, 5, 22, 22));
    painter.setPen(QPen(QColor(255, 255, 255, 140), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(11, 5, 10, 22));
    painter.drawLine(QPointF(5, 16), QPointF(27, 16));

    // Two green arrows circling it.
    const QColor green(0x1c, 0x9a, 0x2c);
    painter.setPen(QPen(green, 2.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring(2.5, 2.5, 27, 27);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: these
    // run from 100 to 230 and from 280 to 410 degrees, half a turn apart.
    painter.drawArc(ring, 100 * 16, 130 * 16);
    painter.drawArc(ring, 280 * 16, 130 * 16);
    arrowHead(painter, QPointF(4.5, 25), 60);
    arrowHead(painter, QPointF(27.5, 7), 240);
    return pixmap;
}

QPixmap messengerPicture()
{
    QPixmap pixmap = blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2, 4, 28, 19), 6, 6);
    QPainterPath tail;
    tail.moveTo(8, 21);
    tail.lineTo(6, 29);
    tail.lineTo(15, 22);
    tail.closeSubpath();
    // The tail starts at y 21 and 22, inside the bubble that ends at 23; uniting the two leaves
    // one outline with no line across the join.
    bubble = bubble.united(tail);

    QLinearGradient fill(0, 4, 0, 29);
    fill.setColorAt(0, QColor(0xa8, 0xe6, 0x7a));
    fill.setColorAt(1, QColor(0x3c, 0xa0, 0x32));
    painter.setPen(QPen(QColor(0x23, 0x64, 0x1e), 1));
    painter.setBrush(fill);
    painter.drawPath(bubble);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The dots are centred at x 10, 16 and 22.
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QPointF(10 + 6 * i, 13.5), 2, 2);
    return pixmap;
}

QPixmap mailPicture()
{
    QPixmap pixmap = blank();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Edges on half pixels let the pen of width 1 cover whole pixels, which keeps the outline
    // sharp under antialiasing.
    const QRectF envelope(2.5, 7.5, 27, 18);
    QLinearGradient paper(0, 7, 0, 26);
    paper.setColorAt(0, QColor(0xff, 0xfb, 0xea));
    paper.setColorAt(1, QColor(0xe6, 0xd9, 0xb0));
    painter.setPen(QPen(QColor(0x7a, 0x64, 0x32), 1));
    painter.setBrush(paper);
    painter.drawRect(envelope);

    // The flap and the two folds at the bottom corners.
    painter.setBrush(Qt::NoBrush);
    QPainterPath flap;
    flap.moveTo(envelope.topLeft());
    flap.lineTo(16, 18);
    flap.lineTo(envelope.topRight());
    painter.drawPath(flap);
    painter.drawLine(envelope.bottomLeft(), QPointF(12, 15.5));
    painter.drawLine(envelope.bottomRight(), QPointF(20, 15.5));

    // A red seal on the flap.
    painter.setPen(Qt::NoPen);
    // Painted last, so that it covers the flap's tip at (16, 18).
    painter.setBrush(QColor(0xc8, 0x28, 0x28));
    painter.drawEllipse(QPointF(16, 17), 2.5, 2.5);
    return pixmap;
}

} // namespace korvel::aboutpictures
