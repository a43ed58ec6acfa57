// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "shell/CommandLine.h"
#include "shell/HandedFiles.h"
#include "shell/ProgramDir.h"
#include "shell/SingleInstance.h"
#include "shell/TSplashScreen.h"
#include "shell/Tmain.h"
#include "shell/ToolIcons.h"
#include "shell/Windows.h"
#include "store/CataloguePreload.h"
#include "store/Clock.h"
#include "store/Pause.h"
#include "store/engine/ShortDate.h"
#include "ui/Accessibility.h"
#include "ui/AppState.h"
#include "ui/DbusNotifier.h"
#include "ui/ProgramEnd.h"
#include "ui/QtPrintPrompter.h"
#include "ui/QtPrompter.h"

using namespace korvel;

namespace {

void say(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

const char Usage[] = "Использование: korvel [ФАЙЛ.dbf]\n"
                     "Каталог компакт-дисков и DVD. ФАЙЛ.dbf открывается, как по команде "
                     "«Файл → Загрузить»;\n"
                     "если Korvel уже запущен на этом экране, файл открывает он.\n"
                     "  -h, --help     показать эту справку\n"
                     "  -v, --version  показать версию\n";

} // namespace

int main(int argc, char** argv)
{
    // The options first: --help, --version and a wrong option answer in a
    // terminal without a display, before the application object needs one.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(Usage, stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("Korvel %s\n", KORVEL_VERSION);
        return 0;
    case CommandLine::Action::Wrong:
        say(QStringLiteral("korvel: неизвестный ключ «%1». Справка: korvel --help")
                .arg(line.wrongOption));
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    QStringList files = line.files;

    QApplication app(argc, argv);
    QLocale::setDefault(programLocale()); // dates, calendars and the file dialog in Russian
    installAccessibility();

    if (files.size() > 1) {
        say(QStringLiteral("korvel: Korvel открывает одну базу за раз; открывается «%1».")
                .arg(files.first()));
        files = files.mid(0, 1);
    }

    // A second copy on this display hands its file to the first one, raises
    // its window and ends, showing nothing.
    SingleInstance instance;
    if (!instance.claim(files)) {
        say(files.isEmpty()
                ? QStringLiteral("Korvel уже запущен на этом экране: его окно выведено вперёд.")
                : QStringLiteral("Korvel уже запущен на этом экране: файл «%1» открывается в нём.")
                      .arg(files.first()));
        return 0;
    }

    // No display name: Qt would append it to every window title.
    QCoreApplication::setApplicationName(QStringLiteral("Korvel"));
    // Every window and the splash carry the disc, at every size of the theme.
    QApplication::setWindowIcon(toolIcon(QStringLiteral("korvel")));

    // Qt's own Russian texts for the standard buttons and dialogs.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    QtPrompter prompter;
    QtPrintPrompter printing;
    DbusNotifier notifier;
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
    state.printing = &printing;
    state.notifier = &notifier;
    state.ProgramDir = resolveProgramDir();

    // The catalogue is read on a worker and the windows are built, hidden,
    // while the splash shows, so the grid is ready when it closes. Nothing is
    // shown or asked before then: the window, its checks and the grid come after.
    preloadRememberedCatalogue(state.settings());
    std::unique_ptr<Windows> windows;
    {
        TSplashScreen splash;
        splash.showFor(pause, 5000, [&] { windows = createWindows(state); });
    }
    Tmain& mainWindow = *windows->main;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &mainWindow, [&mainWindow] {
        if (mainWindow.isHidden())
            return; // already on its way out through the exit splash
        mainWindow.setWindowState(mainWindow.windowState() & ~Qt::WindowMinimized);
        mainWindow.raise();
        mainWindow.activateWindow();
    });
    // Files from the command line and from later copies open after the first
    // activation, one at a time, when no dialog is open.
    HandedFiles handed(mainWindow);
    QObject::connect(&instance, &SingleInstance::openRequested, &handed, &HandedFiles::hand);
    for (const QString& file : files)
        handed.handAtStart(file);

    // The exit splash (or a fatal error) ends the loop; closing windows does not.
    QApplication::setQuitOnLastWindowClosed(false);
    mainWindow.show();
    const int code = QApplication::exec();
    return ender.ended() ? ender.exitCode() : code;
}
