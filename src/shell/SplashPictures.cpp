// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SplashPictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "store/BuildSettings.h"

namespace korvel {

// Draws the two splash pictures and puts a splash window on screen with its picture in place.
// showPainted ends in a repaint, which runs the window's paintEvent, and that calls
// paintStartPicture or paintExitPicture with the window's rectangle. Both lay a background, a disc
// and then the text, each text shrunk by fittingFont to the room it has. Positions are pixel
// offsets from the area's edges and do not scale with it.
void showPainted(QWidget& splash)
{
    splash.show();
    splash.raise();
    QElapsedTimer waited;
    waited.start();
    QTimer wake; // ends each wait for events below, so the time limit is kept
    wake.start(10);
    const auto exposed = [&splash] {
        return splash.windowHandle() && splash.windowHandle()->isExposed();
    };
    do
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    while (!exposed() && waited.elapsed() < 1000);
    wake.stop();
    // repaint paints inside this call; update would only queue a paint event, which a caller that
    // stops handling events would not deliver.
    splash.repaint();
    // The picture reaches the display server before the caller stops handling events.
    QGuiApplication::sync();
}

// The radius is half the shorter side, so an area that is not square still gets a round disc at
// its centre. In the start picture's 160 by 160 area the radius is 80 and the hole's 9.6. save and
// restore keep the pen, brush and antialiasing from the caller's later drawing.
void paintDisc(QPainter& painter, const QRectF& area)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = area.center();
    const qreal radius = std::min(area.width(), area.height()) / 2.0;
    QRadialGradient face(centre, radius);
    face.setColorAt(0.0, QColor(235, 240, 245));
    face.setColorAt(0.55, QColor(170, 190, 215));
    face.setColorAt(0.8, QColor(215, 190, 235));
    face.setColorAt(1.0, QColor(140, 160, 190));
    painter.setPen(QPen(QColor(90, 100, 120), 1));
    painter.setBrush(face);
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(QColor(250, 250, 252));
    painter.drawEllipse(centre, radius * 0.32, radius * 0.32);
    painter.setBrush(QColor(60, 70, 90));
    painter.drawEllipse(centre, radius * 0.12, radius * 0.12);
    painter.setPen(QPen(QColor(255, 255, 255, 160), radius * 0.08));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so the
    // shine runs from 40 to 90 degrees, at the upper right.
    painter.drawArc(
        QRectF(centre.x() - radius * 0.7, centre.y() - radius * 0.7, radius * 1.4, radius * 1.4),
        40 * 16, 50 * 16);
    painter.restore();
}

namespace {

// The largest size up to designPixels at which text fits width, measured in the
// font this system draws for the design's family, which may be wider.
QFont fittingFont(QFont font, int designPixels, const QString& text, int width)
{
    // The loop tries sizes down to 7 pixels and stops at the first that fits; a text too wide even
    // then is still returned at 7.
    for (int pixels = designPixels; pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

void paintBackground(QPainter& painter, const QRect& area)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0.0, QColor(149, 162, 168));
    sky.setColorAt(1.0, QColor(200, 208, 210));
    painter.fillRect(area, sky);
    painter.setPen(QColor(40, 50, 60));
    // A one pixel outline on the full rectangle would put its right and bottom edges one pixel
    // outside the area, hence the -1.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

} // namespace

void paintStartPicture(QPainter& painter, const QRect& area)
{
    paintBackground(painter, area);
    paintDisc(painter, QRectF(area.left() + 24, area.top() + 40, 160, 160));
    painter.setPen(QColor(30, 40, 60));
    // The text starts 200 pixels in and ends 10 before the right edge: an area 489 wide leaves
    // 279, and the fonts are fitted to 275.
    const int textWidth = area.width() - 210;
    QFont title(QStringLiteral("Verdana"));
    title.setBold(true);
    const QString name = QStringLiteral("Korvel");
    painter.setFont(fittingFont(title, 44, name, textWidth - 4));
    painter.drawText(QRect(area.left() + 200, area.top() + 50, textWidth, 60),
                     Qt::AlignLeft | Qt::AlignVCenter, name);
    const QFont plain(QStringLiteral("Verdana"));
    const QString subtitle = QStringLiteral("Каталог дисков");
    painter.setFont(fittingFont(plain, 18, subtitle, textWidth - 4));
    painter.drawText(QRect(area.left() + 200, area.top() + 110, textWidth, 30),
                     Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    const QString loading =
        QStringLiteral("Версия ") + build::version() + QStringLiteral("   Загрузка...");
    painter.setFont(fittingFont(plain, 11, loading, textWidth - 4));
    painter.drawText(QRect(area.left() + 200, area.bottom() - 40, textWidth, 20),
                     Qt::AlignLeft | Qt::AlignVCenter, loading);
}

void paintExitPicture(QPainter& painter, const QRect& area)
{
    paintBackground(painter, area);
    paintDisc(painter, QRectF(area.left() + 16, area.top() + 12, 95, 95));
    painter.setPen(QColor(30, 40, 60));
    const QString text = QStringLiteral("До свидания! Выход из Korvel...");
    const QRect box(area.left() + 130, area.top(), area.width() - 140, area.height());
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    painter.setFont(fittingFont(font, 22, text, box.width() - 4));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace korvel
