// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "store/engine/ShortDate.h"
#include "ui/Accessibility.h"

// Window tests run the real windows offscreen.
int main(int argc, char** argv)
{
    // A desktop-sized offscreen screen, so the main window's design size fits;
    // a test program may pick a screen of its own before main().
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen:")))
        qputenv("QT_QPA_PLATFORM",
                QByteArray("offscreen:configfile=") + KORVEL_TEST_DATA "/screens/1280x1024.json");
    // The copies Korvel keeps go to the user's data folder: one of the test's own.
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QApplication app(argc, argv);
    korvel::installAccessibility();
    QCoreApplication::setApplicationName(QStringLiteral("Korvel"));
    // The program's own locale, made the default as the program makes it, so
    // that dates, number forms and sorted views are the same on every machine.
    QLocale::setDefault(korvel::programLocale());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
