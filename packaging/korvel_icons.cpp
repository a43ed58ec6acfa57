// SPDX-License-Identifier: GPL-3.0-or-later
// Writes Korvel's icon for the desktop's icon theme, at build time:
//   korvel-icons <folder>   ->  <folder>/korvel-<size>.png for each theme size
// The pictures are the window icon's own, painted at each size rather than
// scaled from a small one.
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "shell/ToolIcons.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel-icons <folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const QIcon icon = korvel::toolIcon(QStringLiteral("korvel"));
    for (int size : korvel::programIconSizes()) {
        const QPixmap picture = icon.pixmap(QSize(size, size));
        const QString file = QStringLiteral("%1/korvel-%2.png").arg(folder).arg(size);
        if (picture.size() != QSize(size, size) || !picture.save(file, "PNG")) {
            std::fprintf(stderr, "korvel-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
