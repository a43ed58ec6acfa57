#include <QApplication>
#include <gtest/gtest.h>

#include "shell/Accessibility.h"

// Window tests run the real windows offscreen.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korvel::installAccessibility();
    QCoreApplication::setApplicationName(QStringLiteral("Korvel"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
