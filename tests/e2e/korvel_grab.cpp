// SPDX-License-Identifier: GPL-3.0-or-later
// Saves one X window of the running display as a PNG, for the end-to-end run:
//   korvel-grab <window id> <file.png>
// Debian's X tools write only xwd files, so a few lines of Qt do the PNG.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvel-grab <window id> <file.png>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    bool ok = false;
    const WId window = QString::fromLocal8Bit(argv[1]).toULongLong(&ok, 0);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!ok || !screen) {
        std::fprintf(stderr, "korvel-grab: bad window id or no screen\n");
        return 2;
    }
    const QPixmap picture = screen->grabWindow(window);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "korvel-grab: could not grab window %s into %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
