#include <QApplication>
#include <QLabel>

// Placeholder until the main window lands.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Korvel"));
    QLabel label(QStringLiteral("Korvel"));
    label.show();
    return app.exec();
}
