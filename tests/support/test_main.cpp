#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "ui/Accessibility.h"

// Window tests run the real windows offscreen.
int main(int argc, char** argv)
{
    // A desktop-sized offscreen screen, so the main window's design size fits;
    // a test program may pick a screen of its own before main().
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen:")))
        qputenv("QT_QPA_PLATFORM",
                QByteArray("offscreen:configfile=") + KORVEL_TEST_DATA "/screens/1280x1024.json");
    QApplication app(argc, argv);
    korvel::installAccessibility();
    QCoreApplication::setApplicationName(QStringLiteral("Korvel"));
    // Korvel's users work in a Russian locale; pinning it keeps dates, number
    // forms and the order of sorted views the same on every machine.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
