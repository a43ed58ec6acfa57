#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "ui/Accessibility.h"
#include "ui/AppState.h"
#include "shell/ProgramDir.h"
#include "ui/ProgramEnd.h"
#include "ui/QtPrompter.h"
#include "shell/SingleInstance.h"
#include "shell/TSplashScreen.h"
#include "shell/Tmain.h"
#include "shell/Windows.h"
#include "store/Clock.h"
#include "store/Pause.h"
#include "store/engine/ShortDate.h"

using namespace korvel;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(programLocale()); // dates, calendars and the file dialog in Russian
    installAccessibility();

    // A second copy raises the first one's window and ends, showing nothing.
    SingleInstance instance;
    if (!instance.claim())
        return 0;

    // No display name: Qt would append it to every window title.
    QCoreApplication::setApplicationName(QStringLiteral("Korvel"));

    // Qt's own Russian texts for the standard buttons and dialogs.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    QtPrompter prompter;
    DesktopUrlOpener urls;
    SystemClock clock;
    ThreadPause pause;
    ApplicationEnd ender;
    AppState state;
    state.prompter = &prompter;
    state.urls = &urls;
    state.clock = &clock;
    state.pause = &pause;
    state.ender = &ender;
    state.ProgramDir = resolveProgramDir();

    {
        TSplashScreen splash;
        splash.showFor(pause, 5000);
    }

    std::unique_ptr<Windows> windows = createWindows(state);
    Tmain& mainWindow = *windows->main;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &mainWindow, [&mainWindow] {
        if (mainWindow.isHidden())
            return; // already on its way out through the exit splash
        mainWindow.setWindowState(mainWindow.windowState() & ~Qt::WindowMinimized);
        mainWindow.raise();
        mainWindow.activateWindow();
    });

    // The exit splash (or a fatal error) ends the loop; closing windows does not.
    QApplication::setQuitOnLastWindowClosed(false);
    mainWindow.show();
    const int code = QApplication::exec();
    return ender.ended() ? ender.exitCode() : code;
}
