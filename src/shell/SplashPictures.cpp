#include "shell/SplashPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include "store/BuildSettings.h"

namespace korvel {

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
    painter.drawArc(
        QRectF(centre.x() - radius * 0.7, centre.y() - radius * 0.7, radius * 1.4, radius * 1.4),
        40 * 16, 50 * 16);
    painter.restore();
}

namespace {

void paintBackground(QPainter& painter, const QRect& area)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0.0, QColor(149, 162, 168));
    sky.setColorAt(1.0, QColor(200, 208, 210));
    painter.fillRect(area, sky);
    painter.setPen(QColor(40, 50, 60));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

} // namespace

void paintStartPicture(QPainter& painter, const QRect& area)
{
    paintBackground(painter, area);
    paintDisc(painter, QRectF(area.left() + 24, area.top() + 40, 160, 160));
    painter.setPen(QColor(30, 40, 60));
    QFont title(QStringLiteral("Verdana"));
    title.setPixelSize(44);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(area.left() + 200, area.top() + 50, area.width() - 210, 60),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korvel"));
    QFont subtitle(QStringLiteral("Verdana"));
    subtitle.setPixelSize(18);
    painter.setFont(subtitle);
    painter.drawText(QRect(area.left() + 200, area.top() + 110, area.width() - 210, 30),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Каталог дисков"));
    subtitle.setPixelSize(11);
    painter.setFont(subtitle);
    painter.drawText(QRect(area.left() + 200, area.bottom() - 40, area.width() - 210, 20),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Версия ") + build::version() +
                         QStringLiteral("   Загрузка..."));
}

void paintExitPicture(QPainter& painter, const QRect& area)
{
    paintBackground(painter, area);
    paintDisc(painter, QRectF(area.left() + 16, area.top() + 12, 95, 95));
    painter.setPen(QColor(30, 40, 60));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(area.left() + 130, area.top(), area.width() - 140, area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("До свидания! Выход из Korvel..."));
}

} // namespace korvel
