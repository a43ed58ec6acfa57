// SPDX-License-Identifier: GPL-3.0-or-later
// The loan history at 100 000 loans: how long «История выдачи» takes to open
// with every loan (read, marked, counted and shown), against the goal of
// 0.3 s, and what one give adds to the history file (one record appended,
// nothing else rewritten). A ratio above 1 misses the goal.
//
//   build/bench/bench_history              100 000 loans
//   build/bench/bench_history --loans N    another number

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "records/Thistory.h"
#include "store/CatalogueFiles.h"
#include "store/CatalogueView.h"
#include "store/Clock.h"
#include "store/DiscCommands.h"
#include "store/LoanStatements.h"
#include "store/Prompter.h"
#include "store/QueryStatement.h"
#include "store/engine/Connection.h"
#include "store/engine/Query.h"
#include "store/engine/TextCodec.h"
#include "ui/AppState.h"
#include "ui/MainWindowAccess.h"

namespace korvel {
namespace {

constexpr double GoalSeconds = 0.3;

// Answers No to every question and returns nothing from the file, font and colour choices, so that
// no dialog waits for a person during a run. Errors still reach stderr.
class BenchPrompter : public Prompter
{
public:
    Answer message(const QString&, const QString&, MessageIcon, MessageButtons) override
    {
        return Answer::No;
    }
    void showError(const QString& text, const QString&) override
    {
        std::fprintf(stderr, "error: %s\n", text.toLocal8Bit().constData());
    }
    QString openFileName(const FileDialogRequest&) override { return {}; }
    QString saveFileName(const FileDialogRequest&) override { return {}; }
    bool chooseFont(QFont&) override { return false; }
    bool chooseColor(QColor&) override { return false; }
};

// Keeps today the same in every run. The day lies after every date makeHistory can write: the last
// loan is of 2026-11-04 (2020-01-01 plus 2499 days), and at most 29 days are added to it.
class FixedClock : public Clock
{
public:
    QDate today() const override { return {2026, 12, 20}; }
    QDateTime now() const override { return {today(), QTime(12, 0)}; }
};

class BenchMain : public MainWindowAccess
{
public:
    explicit BenchMain(const QString& folder) : view_(connection_)
    {
        connection_.setFolder(folder);
        connection_.connect();
    }
    QWidget& widget() override { return window_; }
    Connection& connection() override { return connection_; }
    Query& mainQuery() override { return view_.rows(); }
    CatalogueView& catalogueView() override { return view_; }
    CatalogueGrid* catalogueGrid() override { return nullptr; }
    QStatusBar* statusPanels() override { return nullptr; }
    void setPanelText(int, const QString&) override {}
    void showResult(const QString&) override {}
    QString commentText() const override { return {}; }
    void applyChosenFilter(FilterItem, const QString&) override {}
    void ActivationSequence() override {}
    void setDoubleClickAction(const QString&) override {}
    void checkForUpdates() override {}
    void editColourScheme() override {}

private:
    QWidget window_;
    // Must stay declared before view_, which is constructed from it and so has to be destroyed
    // first.
    Connection connection_;
    CatalogueView view_;
};

// Gives exactly length bytes: longer text is cut, shorter text filled with spaces. cp1251 has one
// byte per character, so a cut never splits one. "Диск номер 7" becomes 12 bytes and 88 spaces.
QByteArray field(const QString& text, int length)
{
    QByteArray bytes = TextCodec::cp1251().encode(text).bytes.left(length);
    bytes.append(QByteArray(length - bytes.size(), ' '));
    return bytes;
}

// The history file written whole: the engine's own header, then the records
// as the engine writes them, so that the benchmark does not wait for 100 000
// single inserts.
void makeHistory(const QString& folder, const QString& table, int loans)
{
    Connection connection;
    connection.setFolder(folder);
    connection.connect();
    Query query(connection);
    executeStatement(query, loans::createHistory(loans::historyTableFor(table), table));
    QFile file(folder + loans::historyTableFor(table));
    if (!file.open(QIODevice::ReadWrite))
        return;
    QByteArray bytes = file.readAll();
    // The records go where this mark stands; it is put back after the last one.
    bytes.chop(1); // the end-of-file mark
    const QDate first(2020, 1, 1);
    for (int i = 0; i < loans; ++i) {
        // The dates run through 2500 days and start again, so the records are not in date order as
        // a whole. Loan 1 gets 2020-01-02, 2020-01-16 and 2020-01-03; loan 0 gets 2020-01-01 and
        // two blank dates, eight spaces being an empty date in a DBF file.
        const QDate out = first.addDays(i % 2500);
        // The flag byte of a record that is not deleted.
        bytes += ' ';
        bytes += field(QStringLiteral("Диск номер %1").arg(i % 5000), 100);
        bytes += field(QStringLiteral("Друг %1").arg(i % 40), 100);
        bytes += field(QStringLiteral("Анна"), 100);
        bytes += out.toString(QStringLiteral("yyyyMMdd")).toLatin1();
        bytes += i % 3 ? out.addDays(14).toString(QStringLiteral("yyyyMMdd")).toLatin1()
                       : QByteArray(8, ' ');
        bytes += i % 7 ? out.addDays(i % 30).toString(QStringLiteral("yyyyMMdd")).toLatin1()
                       : QByteArray(8, ' ');
    }
    bytes += '\x1A';
    // The header was written for an empty table, so its record count, four bytes from offset 4
    // with the lowest first, is set here. 100 000 is stored as A0 86 01 00.
    const quint32 count = quint32(loans);
    for (int b = 0; b < 4; ++b)
        bytes[4 + b] = char((count >> (8 * b)) & 0xFF);
    // Reading left the position at the end; the whole file is written again from its start.
    file.seek(0);
    file.write(bytes);
}

} // namespace
} // namespace korvel

int main(int argc, char** argv)
{
    using namespace korvel;
    // Has to be set before QApplication is constructed, which picks the platform then. A platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int loans = 100000;
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--loans"));
    if (at > 0 && at + 1 < arguments.size())
        loans = arguments[at + 1].toInt();

    QTemporaryDir temp;
    const QString folder = temp.path() + QLatin1Char('/');
    const QString table = QStringLiteral("discs.dbf");
    {
        Connection connection;
        catalogue_files::create(connection, folder, table);
    }
    makeHistory(folder, table, loans);

    BenchPrompter prompter;
    FixedClock clock;
    AppState state;
    state.prompter = &prompter;
    state.clock = &clock;
    state.BaseDir = folder;
    state.BaseFile = table;
    BenchMain main(folder);
    {
        // The give below names this disc by its title. Its user is its owner, so it starts out not
        // lent.
        Query add(main.connection());
        records::NewDisc disc;
        disc.title = QStringLiteral("Новый диск");
        disc.type = QStringLiteral("CD");
        disc.owner = QStringLiteral("Анна");
        disc.user = disc.owner;
        disc.recorded = clock.today();
        records::addUnlessTitleExists(add, table, disc);
    }

    // Opening the window: the history read, the catalogue's titles read to
    // mark the deleted discs, the totals counted, the rows shown and painted.
    std::vector<double> opens;
    for (int round = 0; round < 5; ++round) {
        Thistory window(state, main);
        QElapsedTimer timer;
        timer.start();
        window.showLoansOf(std::nullopt);
        window.show();
        // Paints at once, within the timed part, where update() would only schedule it.
        window.list->viewport()->repaint();
        QCoreApplication::processEvents();
        opens.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (window.list->model()->rowCount() != loans)
            std::fprintf(stderr, "the window shows %d loans, not %d\n",
                         window.list->model()->rowCount(), loans);
    }
    std::sort(opens.begin(), opens.end());
    // The middle of five sorted times, so one slow round does not decide the result.
    const double open = opens[opens.size() / 2];
    std::printf("history window with %d loans opens in %.3f s (goal %.1f s): ratio %.2f\n", loans,
                open, GoalSeconds, open / GoalSeconds);

    // One give: the history grows by one record and what was there stays.
    QFile history(folder + loans::historyTableFor(table));
    history.open(QIODevice::ReadOnly);
    const QByteArray before = history.readAll();
    history.close();
    Query give(main.connection());
    QElapsedTimer timer;
    // Started after the file was read, so only the give itself is timed.
    timer.start();
    const loans::HistoryFailure failure =
        records::give(give, table, QStringLiteral("Новый диск"), QStringLiteral("Борис"),
                      clock.today(), std::nullopt)
            .failure;
    const double giveSeconds = double(timer.nsecsElapsed()) / 1e9;
    history.open(QIODevice::ReadOnly);
    const QByteArray after = history.readAll();
    // The flag byte, three texts of 100 and three dates of 8: 325 bytes, as makeHistory writes
    // them.
    const int recordLength = 1 + 3 * 100 + 3 * 8;
    const qsizetype kept = before.size() - 1; // all but the end-of-file mark
    // The first 32 bytes are left out because a DBF header keeps its record count and date of last
    // change there, and an append alters them. The old end-of-file mark is left out too, since the
    // new record takes its place.
    const bool appendedOnly = after.size() == before.size() + recordLength &&
                              after.mid(32, kept - 32) == before.mid(32, kept - 32);
    std::printf("one give adds %lld bytes to the history (one record: %d), earlier records %s; "
                "%.3f s\n",
                static_cast<long long>(after.size() - before.size()), recordLength,
                appendedOnly ? "untouched" : "CHANGED", giveSeconds);
    if (failure)
        std::fprintf(stderr, "%s\n", failure->text().toLocal8Bit().constData());
    // Setting KORVEL_KEEP to any value prints the folder and leaves it on disk for a look at the
    // files.
    if (qEnvironmentVariableIsSet("KORVEL_KEEP"))
        std::printf("%s\n", qPrintable(folder)), temp.setAutoRemove(false);
    // The time of the give is printed but does not affect the exit code.
    return open <= GoalSeconds && appendedOnly && !failure ? 0 : 1;
}
