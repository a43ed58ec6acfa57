// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ToolIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

#include "shell/SplashPictures.h"

namespace korvel {

namespace {

using Painter = std::function<void(QPainter&)>;

// Draws the tool-bar pictures in code, on a grid of 16 by 16 units. toolIcon looks the name up in
// a table of painting functions and runs the one it finds once for each size, on a fresh pixmap
// with the painter scaled to fit. Since the functions know only the grid, one drawing serves all
// sizes. The disc commands share a disc picture and lay their own sign over it.
const QColor Ink(40, 50, 70);
const QColor Green(40, 150, 60);
const QColor Red(200, 50, 40);
const QColor Blue(40, 90, 190);
const QColor Yellow(230, 190, 60);

// Ends at 13 of the 16 units, which leaves the lower right corner for the sign drawn next; drawn
// in the other order, the disc would cover it.
void disc(QPainter& p)
{
    paintDisc(p, QRectF(1, 1, 12, 12));
}

void arrow(QPainter& p, bool right, const QColor& colour)
{
    // The left arrow mirrors the right one about x = 10.5: tail 6 becomes 15, neck 11 becomes 10,
    // tip 15.5 becomes 5.5.
    QPainterPath path;
    if (right) {
        path.moveTo(6, 9);
        path.lineTo(11, 9);
        path.lineTo(11, 6.5);
        path.lineTo(15.5, 11);
        path.lineTo(11, 15.5);
        path.lineTo(11, 13);
        path.lineTo(6, 13);
    } else {
        path.moveTo(15, 9);
        path.lineTo(10, 9);
        path.lineTo(10, 6.5);
        path.lineTo(5.5, 11);
        path.lineTo(10, 15.5);
        path.lineTo(10, 13);
        path.lineTo(15, 13);
    }
    path.closeSubpath();
    p.setPen(QPen(Ink, 0.8));
    p.setBrush(colour);
    p.drawPath(path);
}

const std::map<QString, Painter>& painters()
{
    // Built at the first call and kept, so the returned reference stays valid between calls.
    static const std::map<QString, Painter> table = {
        {QStringLiteral("load"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             // Half-unit coordinates keep edges sharp: a pen 1 wide centred on 1.5 covers exactly
             // 1 to 2, a whole pixel at size 16.
             p.setBrush(Yellow);
             p.drawRect(QRectF(1.5, 4.5, 13, 9));
             p.drawRect(QRectF(1.5, 2.5, 5, 2));
             p.setBrush(QColor(250, 220, 110));
             // Drawn last, over the body, and meeting its bottom edge at 13.5.
             QPolygonF lid({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}});
             p.drawPolygon(lid);
         }},
        {QStringLiteral("save"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Blue);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(4.5, 1.5, 7, 5));
             p.setBrush(QColor(200, 200, 210));
             p.drawRect(QRectF(3.5, 9.5, 9, 5));
         }},
        {QStringLiteral("addcd"),
         [](QPainter& p) {
             disc(p);
             p.setPen(QPen(Green, 2.5));
             p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
             p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
         }},
        {QStringLiteral("delcd"),
         [](QPainter& p) {
             disc(p);
             p.setPen(QPen(Red, 2.5));
             p.drawLine(QPointF(9, 9), QPointF(15, 15));
             p.drawLine(QPointF(15, 9), QPointF(9, 15));
         }},
        {QStringLiteral("givecd"),
         [](QPainter& p) {
             disc(p);
             arrow(p, true, Green);
         }},
        {QStringLiteral("returncd"),
         [](QPainter& p) {
             disc(p);
             arrow(p, false, Blue);
         }},
        {QStringLiteral("showall"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 1.5, 13, 13));
             p.setPen(QPen(Blue, 1.5));
             // Gives three lines, at 4.5, 7.5 and 10.5; the next y, 13, ends the loop.
             for (int y = 4; y <= 12; y += 3)
                 p.drawLine(QPointF(4, y + 0.5), QPointF(12, y + 0.5));
         }},
        {QStringLiteral("editcd"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(Yellow);
             QPolygonF pencil({{3, 15}, {2, 12}, {11, 3}, {14, 6}, {5, 14}});
             p.drawPolygon(pencil);
             p.setBrush(Red);
             // Shares the edge from (11, 3) to (14, 6) with the pencil, so the two must move
             // together.
             p.drawPolygon(QPolygonF({{11, 3}, {12.5, 1.5}, {15.5, 4.5}, {14, 6}}));
         }},
        {QStringLiteral("search"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1.6));
             p.setBrush(QColor(210, 230, 250));
             p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
             p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
         }},
        {QStringLiteral("opt"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(150, 160, 175));
             QPainterPath gear;
             for (int i = 0; i < 8; ++i) {
                 // Without save and restore, each tooth's shift and turn would add to the one
                 // before.
                 p.save();
                 p.translate(8, 8);
                 p.rotate(i * 45);
                 p.drawRect(QRectF(-1.5, -7.5, 3, 3));
                 p.restore();
             }
             // Radius 5 reaches past the teeth's inner ends, at 4.5 from the centre, and hides
             // them; hence it is drawn after them.
             p.drawEllipse(QPointF(8, 8), 5, 5);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(8, 8), 2, 2);
         }},
        {QStringLiteral("quitcd"),
         [](QPainter& p) {
             p.setPen(QPen(Ink, 1));
             p.setBrush(QColor(150, 100, 60));
             p.drawRect(QRectF(2.5, 1.5, 8, 13));
             p.setBrush(Yellow);
             p.drawEllipse(QPointF(8.5, 8.5), 1, 1);
             // The shaft starts at 6, inside the door, and the tip at 15.5 lies beyond the door's
             // edge at 10.5.
             arrow(p, true, Red);
         }},
        {QStringLiteral("korvel"), [](QPainter& p) { paintDisc(p, QRectF(0.5, 0.5, 15, 15)); }},
    };
    return table;
}

} // namespace

QList<int> programIconSizes()
{
    return {16, 32, 48, 64, 128, 256};
}

QIcon toolIcon(const QString& name)
{
    const auto found = painters().find(name);
    if (found == painters().end())
        return {};
    QIcon icon;
    const bool programIcon = name == QLatin1String("korvel");
    for (int size : programIcon ? programIconSizes() : QList<int>{16, 32}) {
        // A QPixmap needs the application object, so icons can be made only once that exists.
        QPixmap pixmap(size, size);
        // A new pixmap's content is undefined; without the fill, the unpainted parts would show
        // it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Size 48 gives a factor of 3, so a pen 1 wide becomes 3 pixels wide.
        painter.scale(size / 16.0, size / 16.0);
        found->second(painter);
        // Painting is ended before the icon takes the pixmap, as a pixmap should not be copied
        // while a painter is active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace korvel
