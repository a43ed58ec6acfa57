// Writes Korvel's icon for the desktop's icon theme, at build time:
//   korvel-icons <folder>   ->  <folder>/korvel-<size>.png for each theme size
// The picture is the window icon's own: the disc of the tool-bar pictures,
// painted at each size rather than scaled from a small one.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "shell/SplashPictures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel-icons <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    for (int size : {16, 32, 48, 64, 128, 256}) {
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        // The window icon's 16-unit design, as the tool bar paints it.
        painter.scale(size / 16.0, size / 16.0);
        korvel::paintDisc(painter, QRectF(0.5, 0.5, 15, 15));
        painter.end();
        const QString file = QStringLiteral("%1/korvel-%2.png").arg(folder).arg(size);
        if (!icon.save(file, "PNG")) {
            std::fprintf(stderr, "korvel-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
