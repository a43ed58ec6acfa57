// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of every window of Korvel as a window manager shows them on a real
// X display: the main window, every dialog and both splashes, each saved as a
// PNG into the folder named on the command line and read back to check that
// it holds a picture (more than one colour), not an empty or unpainted window.
//
//   korvel-shots <folder>     (run by screenshots.sh under Xvfb with openbox)
//
// The windows are the real ones, over a small Russian catalogue, with the test
// seams so that nothing waits, asks or ends the process.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QProgressDialog>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtMath>
#include <atomic>
#include <cstdio>
#include <functional>

#include "info/HttpFetcher.h"
#include "info/Tabout.h"
#include "info/Thotkeys.h"
#include "info/Tstats.h"
#include "info/Tupdater.h"
#include "prefs/Toptions.h"
#include "prefs/Ttheme_crt.h"
#include "records/TAdd.h"
#include "records/Tcomment.h"
#include "records/Tgiver.h"
#include "records/Thistory.h"
#include "records/Tredact.h"
#include "shell/LoanCommands.h"
#include "shell/TSplashScreen.h"
#include "shell/Texit_prog.h"
#include "shell/Tmain.h"
#include "shell/Tstart.h"
#include "store/LoanStatements.h"
#include "store/QueryStatement.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"
#include "ui/PictureButton.h"
#include "view/CatalogueGrid.h"
#include "view/LongWork.h"
#include "view/ValuePicker.h"

using namespace korvel;
using namespace korvel::test;

namespace {

QString folder;
int failures = 0;

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool hasPicture(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}

// Every panel of a frameless dialog shows its outline on all four sides in what
// the display shows: the middle of each one-pixel line differs from the face.
// Returns the number of edges that do not.
int missingPanelEdges(QWidget& window, const QImage& image, const QString& name)
{
    if (!window.windowFlags().testFlag(Qt::FramelessWindowHint))
        return 0;
    const qreal scale = image.width() / qreal(qMax(1, window.width()));
    auto at = [&](QPointF logical) {
        return image.pixel(qBound(0, int(logical.x() * scale), image.width() - 1),
                           qBound(0, int(logical.y() * scale), image.height() - 1));
    };
    int missing = 0;
    for (PanelButton* panel : window.findChildren<PanelButton*>()) {
        // Only a panel the window shows whole: a dialog shrunk to a small
        // screen scrolls some of its panels out of sight.
        if (!panel->isVisible() || panel->window() != &window ||
            panel->visibleRegion().boundingRect() != panel->rect())
            continue;
        const QRect face =
            panel->faceGeometry().translated(panel->parentWidget()->mapTo(&window, QPoint(0, 0)));
        const QRgb faceColour = at(QPointF(face.left() + 2.5, face.center().y() + 0.5));
        const qreal midX = face.center().x() + 0.5;
        const qreal midY = face.center().y() + 0.5;
        const QPointF edges[] = {{face.left() - 0.5, midY},
                                 {face.right() + 1.5, midY},
                                 {midX, face.top() - 0.5},
                                 {midX, face.bottom() + 1.5}};
        for (const QPointF& edge : edges) {
            if (at(edge) == faceColour) {
                std::fprintf(stderr, "korvel-shots: %s: panel %s lost an edge at %.1f,%.1f\n",
                             qPrintable(name), qPrintable(panel->objectName()), edge.x(), edge.y());
                ++missing;
            }
        }
    }
    return missing;
}

// What the display shows of the window, its frame included. A busy machine may
// take a moment to map and paint it: the grab is tried again for ten seconds.
bool save(QWidget& window, const QString& name, bool last = true)
{
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    QPixmap picture;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const QRect area = window.frameGeometry();
        if (window.windowHandle() && area.isValid()) {
            // A frameless window from its own pixels, else (and with a frame) the screen.
            if (window.windowFlags().testFlag(Qt::FramelessWindowHint))
                picture = window.screen()->grabWindow(window.winId());
            if (picture.isNull() || !hasPicture(picture.toImage()))
                picture =
                    window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            if (!picture.isNull() && hasPicture(picture.toImage()))
                break;
        }
        settle(250);
    }
    if (picture.isNull() && last) {
        // The display server refused every grab of this window (seen on a loaded
        // machine at scale 2): the window's own drawing still shows what it holds.
        std::printf("%s: the display gave no picture; the window's own drawing instead\n",
                    qPrintable(path));
        picture = window.grab();
    }
    if (picture.isNull() || !picture.save(path, "PNG")) {
        if (!last)
            return false;
        std::fprintf(stderr, "korvel-shots: %s: not written (%s, exposed %d, %dx%d at %d,%d)\n",
                     qPrintable(path), window.isVisible() ? "shown" : "hidden",
                     window.windowHandle() && window.windowHandle()->isExposed(), window.width(),
                     window.height(), window.x(), window.y());
        ++failures;
        return false;
    }
    const QImage back(path);
    if (back.isNull() || !hasPicture(back)) {
        if (!last)
            return false;
        std::fprintf(stderr, "korvel-shots: %s: blank\n", qPrintable(path));
        ++failures;
        return false;
    }
    failures += missingPanelEdges(window, back, name);
    std::printf("%s %dx%d\n", qPrintable(path), back.width(), back.height());
    return true;
}

// Shows the window, photographs it and hides it again; a window the display
// never showed is shown anew, up to three times.
void shoot(QWidget& window, const QString& name)
{
    for (int round = 1; round <= 3; ++round) {
        window.show();
        window.raise();
        window.activateWindow();
        settle(600);
        const bool saved = save(window, name, round == 3);
        window.hide();
        settle(150);
        if (saved)
            return;
    }
}

// A pause that photographs the splash instead of waiting.
class ShotPause : public Pause
{
public:
    std::function<void()> during;
    void wait(int) override
    {
        if (during)
            during();
    }
};

class NoNetwork : public HttpFetcher
{
public:
    Fetched fetch(const QUrl&, const QString&, const FetchLimits&) override
    {
        return Fetched::Failed;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Korvel"));
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvel-shots <folder>\n");
        return 2;
    }
    folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    ShotPause pause;
    {
        TSplashScreen splash;
        pause.during = [&] {
            settle(300);
            save(splash, QStringLiteral("splash-start"));
        };
        splash.showFor(pause);
    }

    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"),
                                   {{QStringLiteral("Ёжик в тумане"),
                                     QStringLiteral("Видео"),
                                     QStringLiteral("Мультфильм"),
                                     QStringLiteral("Анна Константиновна"),
                                     QStringLiteral("Борис"),
                                     {2026, 12, 1},
                                     {2027, 1, 10},
                                     QStringLiteral("Подарок на день рождения")},
                                    {QStringLiteral("Сталкер"),
                                     QStringLiteral("Видео"),
                                     QStringLiteral("Фантастика"),
                                     QStringLiteral("Анна Константиновна"),
                                     QStringLiteral("Анна Константиновна"),
                                     {2026, 11, 20},
                                     {},
                                     {}},
                                    {QStringLiteral("Кино - Группа крови"),
                                     QStringLiteral("Аудио CD"),
                                     QStringLiteral("Рок"),
                                     QStringLiteral("Борис"),
                                     QStringLiteral("Анна Константиновна"),
                                     {2026, 12, 5},
                                     {2027, 2, 1},
                                     {}}});
    program.folder.useCatalogue(QStringLiteral("discs.dbf"), QStringLiteral("Анна Константиновна"));
    program.state.pause = &pause;
    program.clock.set(QDateTime(QDate(2026, 12, 20), QTime(14, 0)));
    program.prompter.allowErrors(true);
    program.start();
    Tmain& main = program.main();
    settle(800);
    main.gridPointerMove();
    save(main, QStringLiteral("main"));
    // Maximised, the columns share the whole width the window manager gives.
    main.showMaximized();
    settle(800);
    main.gridPointerMove();
    save(main, QStringLiteral("main-maximised"));
    {
        int columns = 0;
        for (const int width : main.grid->columnWidths())
            columns += width;
        const int room = main.grid->viewport()->width();
        std::printf("main-maximised: columns %d of %d pixels\n", columns, room);
        if (columns < room * 0.95 || columns > room) {
            std::fprintf(stderr, "korvel-shots: main-maximised: the columns take %d of %d pixels\n",
                         columns, room);
            ++failures;
        }
    }
    main.showNormal();
    settle(400);

    // The progress of long work over the main window, its title whole.
    {
        LongWork::setDelayForTesting(0);
        std::atomic<bool> shot{false};
        QTimer::singleShot(300, [&] {
            if (auto* progress =
                    main.findChild<QProgressDialog*>(QStringLiteral("longWorkProgress")))
                save(*progress, QStringLiteral("progress"));
            shot = true;
        });
        LongWork::run(&main, Tmain::caption(), QStringLiteral("Упорядочивание дисков..."), [&] {
            while (!shot)
                QThread::msleep(20);
        });
        LongWork::setDelayForTesting(-1);
        settle(200);
    }

    Windows& w = *program.windows;
    const std::pair<QWidget*, const char*> dialogs[] = {
        {w.add.get(), "add"},
        {w.redact.get(), "edit"},
        {w.giver.get(), "give"},
        {w.comment.get(), "comment"},
        {w.start.get(), "name"},
        {w.selUser.get(), "pick-user"},
        {w.selOwn.get(), "pick-owner"},
        {w.selTyp.get(), "pick-type"},
        {w.selGen.get(), "pick-genre"},
        {w.selDat.get(), "pick-date"},
        {w.selDat2.get(), "pick-return-date"},
        {w.options.get(), "options"},
        {w.themeCrt.get(), "colour-scheme"},
        {w.hotkeys.get(), "hotkeys"},
        {w.about.get(), "about"},
    };
    for (const auto& [dialog, name] : dialogs)
        shoot(*dialog, QString::fromLatin1(name));
    // The edit dialog on a disc without a return date.
    main.mainQuery().moveTo(2);
    shoot(*w.redact, QStringLiteral("edit-no-return-date"));
    // The about box with the keyboard on its mail picture.
    w.about->show();
    w.about->raise();
    w.about->activateWindow();
    settle(400);
    w.about->Image2->setFocus(Qt::TabFocusReason);
    settle(300);
    save(*w.about, QStringLiteral("about-focus"));
    w.about->hide();
    settle(150);

    // The loan history and the statistics, over a history of a few loans.
    {
        Query write(main.connection());
        const QString history = loans::historyTableFor(QStringLiteral("discs.dbf"));
        executeStatement(write, loans::createHistory(history, QStringLiteral("discs.dbf")));
        const auto loan = [&](const char* title, const char* who, QDate out,
                              std::optional<QDate> due, std::optional<QDate> back) {
            executeStatement(
                write, loans::insertLoan(history,
                                         {QString::fromUtf8(title), QString::fromUtf8(who),
                                          QStringLiteral("Анна Константиновна"), out, due, back}));
        };
        loan("Сталкер", "Борис", {2025, 3, 2}, QDate(2025, 3, 20), QDate(2025, 4, 2));
        loan("Сталкер", "Вера Павловна", {2025, 9, 1}, std::nullopt, QDate(2025, 9, 10));
        loan("Солярис", "Борис", {2026, 2, 14}, QDate(2026, 3, 1), QDate(2026, 2, 28));
        loan("Ёжик в тумане", "Борис", {2026, 12, 1}, QDate(2027, 1, 10), std::nullopt);
        loan("Кино - Группа крови", "Анна Константиновна", {2026, 12, 5}, QDate(2027, 2, 1),
             std::nullopt);
    }
    LoanCommands& loanCommands = main.loanCommands();
    if (loanCommands.historyWindow()->showLoansOf(std::nullopt))
        shoot(*loanCommands.historyWindow(), QStringLiteral("history"));
    if (loanCommands.statsWindow()->refresh())
        shoot(*loanCommands.statsWindow(), QStringLiteral("statistics"));
    // The options dialog's other pages.
    for (int page = 1; page < 7; ++page) {
        w.options->show();
        w.options->oplist->setCurrentItem(w.options->oplist->topLevelItem(page));
        settle(400);
        save(*w.options, QStringLiteral("options-page%1").arg(page));
    }
    w.options->hide();
    // The update check, without a network: it shows the connection error.
    w.updater->setFetcher(std::make_unique<NoNetwork>());
    shoot(*w.updater, QStringLiteral("update"));

    // The exit splash, by the close box.
    pause.during = [&] {
        settle(300);
        save(*w.exitProg, QStringLiteral("splash-exit"));
    };
    main.close();
    settle(200);

    if (failures > 0) {
        std::fprintf(stderr, "korvel-shots: %d pictures missing or blank\n", failures);
        return 1;
    }
    return 0;
}
