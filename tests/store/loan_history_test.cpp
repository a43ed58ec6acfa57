// SPDX-License-Identifier: GPL-3.0-or-later
// What the give, return and edit commands leave in the loan history table.
#include "store/LoanHistory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "store/CatalogueFiles.h"
#include "store/DiscCommands.h"
#include "store/QueryStatement.h"
#include "store/Undo.h"
#include "store/UndoSteps.h"
#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "support/ForwardingFiles.h"

namespace korvel::loans {
namespace {

using namespace records;

const QString T = QStringLiteral("discs.dbf");
const QString H = QStringLiteral("discs_loans.dbf");
// The day a disc was entered in the catalogue. It stands in as the start of a loan that has no
// history row, and so appears as 02.11.2024 in the case of the disc lent earlier.
const QDate Recorded(2024, 11, 2);
// The day passed to the commands unless a case gives another. It shows as 19.12.2024, in DAT_OUT
// for a loan opened by the command and in DAT_BACK for one it closed.
const QDate Today(2024, 12, 19);
const QDate Due(2025, 1, 5);
const QDate Later(2025, 2, 1);

// The members are public because the cases in the command table reach them from outside, through a
// LoanHistoryTest reference. Each helper runs one command on the shared query and fails the test
// if the history could not be written.
class LoanHistoryTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // history() turns dates into text with this format, and the expected rows are written in
        // it.
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        dir = temp.path() + QLatin1Char('/');
        // The table has to be on disk before the tests use it. No history table is made here; the
        // first loan creates that.
        catalogue_files::create(connection, dir, T);
        connection.setConnectionText(Connection::connectionTextFor(dir));
        connection.connect();
    }
    void TearDown() override { ShortDate::setFormatForTesting(QString()); }

    // Writes straight to the catalogue and leaves the history alone. With holder equal to owner
    // the disc is at home; with another holder it is lent but has no loan row.
    void add(const QString& title, const QString& owner, const QString& holder,
             std::optional<QDate> due = std::nullopt)
    {
        NewDisc d;
        d.title = title;
        d.type = QStringLiteral("Фильм");
        d.owner = owner;
        d.user = holder;
        d.recorded = Recorded;
        d.returnBy = due;
        // A fatal assertion in a helper returns from the helper only. The test goes on, so a
        // failed setup may be followed by further failures.
        ASSERT_EQ(addUnlessTitleExists(query, T, d), AddOutcome::Added);
    }

    // give() hands a history failure back as a value, since the loan in the catalogue stands even
    // then. The helper has to look at it or a lost history row would pass unnoticed.
    void giveTo(const QString& title, const QString& holder, std::optional<QDate> due,
                const QDate& day = Today)
    {
        const HistoryFailure failure = give(query, T, title, holder, day, due).failure;
        ASSERT_FALSE(failure) << failure->text().toStdString();
    }

    // The return case and the user's answer are passed in directly, so a test can pair them freely
    // without a dialog. The return is dated Today.
    void returnDisc(const QString& title, const QString& owner, ReturnCase c, Answer a)
    {
        const ReturnResult result = carryOutReturn(query, c, a, T, title, owner, Today);
        ASSERT_FALSE(result.history.failure) << result.history.failure->text().toStdString();
    }

    // The key is the title the disc has now and title the one it gets, so a rename passes two
    // different texts. Passing no due date clears the one that was set.
    void edit(const QString& key, const QString& title, const QString& owner, const QString& holder,
              std::optional<QDate> due)
    {
        EditedDisc e;
        e.key = key;
        e.title = title;
        e.type = QStringLiteral("Фильм");
        e.owner = owner;
        e.user = holder;
        e.recorded = Today;
        e.returnBy = due;
        // The edit reports two things: its return value says whether the catalogue took the
        // change, and this object receives what happened to the history.
        HistoryChange change;
        ASSERT_EQ(applyEditUnlessTitleTaken(query, T, e, change), EditOutcome::Applied);
        ASSERT_FALSE(change.failure) << change.failure->text().toStdString();
    }

    // Every loan as "NAM|WHO|OWN|DAT_OUT|DAT_DUE|DAT_BACK".
    QStringList history()
    {
        QStringList lines;
        // A date that is not set becomes empty text, so a row ending in "|" is a loan still open.
        // Without a due date as well, it ends in "||", as in "Alien|Борис|Анна|19.12.2024||".
        for (const Loan& loan : readLoans(connection, T)) {
            lines << QStringList{loan.title,
                                 loan.holder,
                                 loan.owner,
                                 ShortDate::toText(loan.out),
                                 loan.due ? ShortDate::toText(*loan.due) : QString(),
                                 loan.back ? ShortDate::toText(*loan.back) : QString()}
                         .join(QLatin1Char('|'));
        }
        return lines;
    }

    // Declared before the connection so that it is destroyed after it, and the folder is removed
    // once the tables in it are no longer in use.
    QTemporaryDir temp;
    QString dir;
    Connection connection{std::make_shared<RealFileSystem>()};
    Query query{connection};
};

// One line of the command table: the name shown on failure, the commands to run, and the complete
// history expected after them, in order. An extra row fails the case just as a missing one does.
struct CommandCase
{
    const char* name;
    std::function<void(LoanHistoryTest&)> run;
    QStringList loans;
};

TEST_F(LoanHistoryTest, EachCommandLeavesItsLoanRows)
{
    // The cases capture these by reference, which holds because they run before this function
    // returns.
    const QString anna = QStringLiteral("Анна");
    const QString boris = QStringLiteral("Борис");
    const QString vera = QStringLiteral("Вера");
    const QString alien = QStringLiteral("Alien");
    const std::vector<CommandCase> cases = {
        {"give with a return date",
         [&](LoanHistoryTest& t) { t.giveTo(alien, boris, Due); },
         {"Alien|Борис|Анна|19.12.2024|05.01.2025|"}},
        {"give without a return date",
         [&](LoanHistoryTest& t) { t.giveTo(alien, boris, std::nullopt); },
         {"Alien|Борис|Анна|19.12.2024||"}},
        {"give again to another holder closes the first loan",
         [&](LoanHistoryTest& t) {
             // The first loan starts on an earlier day than Today, so the expected row shows that
             // the second give closes it with its own date and leaves DAT_OUT alone.
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             t.giveTo(alien, vera, Later);
         },
         {"Alien|Борис|Анна|01.12.2024|05.01.2025|19.12.2024",
          "Alien|Вера|Анна|19.12.2024|01.02.2025|"}},
        {"give again to the same holder moves the due date",
         [&](LoanHistoryTest& t) {
             // The open row is changed instead of a new one being added: DAT_OUT stays 01.12.2024
             // while the due date moves from 05.01.2025 to 01.02.2025.
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             t.giveTo(alien, boris, Later);
         },
         {"Alien|Борис|Анна|01.12.2024|01.02.2025|"}},
        {"give to the owner brings it home",
         [&](LoanHistoryTest& t) {
             // Giving to the owner ends the open loan and opens none, so a single row with
             // DAT_BACK is left.
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             t.giveTo(alien, anna, std::nullopt);
         },
         {"Alien|Борис|Анна|01.12.2024|05.01.2025|19.12.2024"}},
        {"return of the user's own disc",
         [&](LoanHistoryTest& t) {
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             t.returnDisc(alien, anna, ReturnCase::OwnComesBack, Answer::Ok);
         },
         {"Alien|Борис|Анна|01.12.2024|05.01.2025|19.12.2024"}},
        {"return to another owner, kept (No)",
         [&](LoanHistoryTest& t) {
             // The answer decides what becomes of the disc in the catalogue. The loan is over with
             // No as well as with Yes, so both cases expect the same row.
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             t.returnDisc(alien, anna, ReturnCase::BackToOwner, Answer::No);
         },
         {"Alien|Борис|Анна|01.12.2024|05.01.2025|19.12.2024"}},
        {"return to another owner, deleted (Yes): the loan ends and stays",
         [&](LoanHistoryTest& t) {
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             t.returnDisc(alien, anna, ReturnCase::BackToOwner, Answer::Yes);
         },
         {"Alien|Борис|Анна|01.12.2024|05.01.2025|19.12.2024"}},
        {"return cancelled",
         [&](LoanHistoryTest& t) {
             // Cancel must leave the loan open, which the empty DAT_BACK at the end of the row
             // shows.
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             t.returnDisc(alien, anna, ReturnCase::BackToOwner, Answer::Cancel);
         },
         {"Alien|Борис|Анна|01.12.2024|05.01.2025|"}},
        {"return of a disc at its owner's, deleted, writes no loan",
         [&](LoanHistoryTest& t) { t.returnDisc(alien, anna, ReturnCase::AtOwners, Answer::Yes); },
         {}},
        {"a disc lent before the history began comes back whole",
         [&](LoanHistoryTest& t) {
             // add() leaves no history row, so the return has no open loan to close. It writes a
             // complete one instead: out on the recorded date, due from the catalogue, back Today.
             t.add(QStringLiteral("Heat"), anna, vera, Due);
             t.returnDisc(QStringLiteral("Heat"), anna, ReturnCase::OwnComesBack, Answer::Ok);
         },
         {"Heat|Вера|Анна|02.11.2024|05.01.2025|19.12.2024"}},
        {"edit of the holder",
         [&](LoanHistoryTest& t) {
             // A new holder in the edit form counts as a new loan: the old row is closed and
             // another is opened, both dated Today, as a second give would do.
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             t.edit(alien, alien, anna, vera, Due);
         },
         {"Alien|Борис|Анна|01.12.2024|05.01.2025|19.12.2024",
          "Alien|Вера|Анна|19.12.2024|05.01.2025|"}},
        {"edit of the return date",
         [&](LoanHistoryTest& t) {
             // The holder stays the same, so the open row is kept and just its due date is
             // emptied.
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             t.edit(alien, alien, anna, boris, std::nullopt);
         },
         {"Alien|Борис|Анна|01.12.2024||"}},
        {"edit that lends a disc at home",
         [&](LoanHistoryTest& t) { t.edit(alien, alien, anna, boris, Due); },
         {"Alien|Борис|Анна|19.12.2024|05.01.2025|"}},
        {"rename carries the disc's loans, and only its own",
         [&](LoanHistoryTest& t) {
             // Heat has an open loan when Alien is renamed, so a rename that touched rows without
             // matching the title would show. Alien's own loan is already closed, and has to take
             // the new title all the same.
             t.add(QStringLiteral("Heat"), anna, anna);
             t.giveTo(QStringLiteral("Heat"), vera, std::nullopt, QDate(2024, 10, 1));
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             t.returnDisc(alien, anna, ReturnCase::OwnComesBack, Answer::Ok);
             t.edit(alien, QStringLiteral("Alien 2"), anna, anna, std::nullopt);
         },
         {"Heat|Вера|Анна|01.10.2024||", "Alien 2|Борис|Анна|01.12.2024|05.01.2025|19.12.2024"}},
        {"delete keeps the history",
         [&](LoanHistoryTest& t) {
             // The disc is removed by its bare delete statement, which touches the catalogue
             // alone. The loan therefore stays open, with no return date.
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             Query del(t.connection);
             executeStatement(del, deleteDisc(T, alien));
         },
         {"Alien|Борис|Анна|01.12.2024|05.01.2025|"}},
        {"clear empties it",
         [&](LoanHistoryTest& t) {
             t.giveTo(alien, boris, Due, QDate(2024, 12, 1));
             clearLoans(t.connection, T);
         },
         {}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so both tables are emptied between them. Without this the
        // disc left by the previous case would make add() fail on its title, and old loans would
        // mix with the expected ones. The history may not exist yet.
        for (const QString& table : {T, H}) {
            if (QFile::exists(dir + table)) {
                Query wipe(connection);
                executeStatement(wipe, QStringLiteral("delete * from ") + table);
            }
        }
        add(alien, anna, anna);
        c.run(*this);
        EXPECT_EQ(history(), c.loans);
    }
}

TEST_F(LoanHistoryTest, TheFirstLoanCreatesTheTableAndLeavesTheCatalogueAlone)
{
    add(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    QFile catalogue(dir + T);
    ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
    // Taken after the disc is added, so the only later change to the catalogue is the holder and
    // dates written by the give.
    const QByteArray before = catalogue.readAll();
    catalogue.close();
    EXPECT_FALSE(QFile::exists(dir + H));
    // A disc at home given to its owner opens no loan: nothing to create.
    giveTo(QStringLiteral("Alien"), QStringLiteral("Анна"), std::nullopt);
    EXPECT_FALSE(QFile::exists(dir + H));

    giveTo(QStringLiteral("Alien"), QStringLiteral("Борис"), Due);
    ASSERT_TRUE(QFile::exists(dir + H));
    // The history has no memo column, so it needs no .dbt file beside it.
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("discs_loans.dbt")));
    ASSERT_TRUE(catalogue.open(QIODevice::ReadOnly));
    const QByteArray after = catalogue.readAll();
    // Only the give's own update: same size, same header layout.
    EXPECT_EQ(after.size(), before.size());
    // This spans the eight field descriptions of 32 bytes each, after the fixed part of the
    // header. The first 32 bytes are left out because a dBase header keeps its last update date
    // there.
    EXPECT_EQ(after.mid(32, 8 * 32), before.mid(32, 8 * 32));
}

TEST_F(LoanHistoryTest, AGiveAppendsOneRecordToTheHistory)
{
    add(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    add(QStringLiteral("Heat"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    giveTo(QStringLiteral("Alien"), QStringLiteral("Борис"), Due);
    const qint64 before = QFileInfo(dir + H).size();
    QFile file(dir + H);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first give has created the table and written one record, so these bytes hold a full
    // record to compare with after the second give.
    const QByteArray old = file.readAll();
    file.close();
    giveTo(QStringLiteral("Heat"), QStringLiteral("Вера"), std::nullopt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray now = file.readAll();
    // One byte for the deletion mark, three text fields of 100 and three dates of 8 make 325
    // bytes. The file has to grow by exactly this much: more would mean that something else was
    // written as well.
    const int recordLength = 1 + 3 * 100 + 3 * 8;
    EXPECT_EQ(QFileInfo(dir + H).size(), before + recordLength);
    // The records before it are untouched.
    const int headerLength = 32 + 6 * 32 + 1;
    // Comparison starts behind the header, at 32 + 6 * 32 + 1 = 225, because the record count in
    // the header has to change when a record is added.
    EXPECT_EQ(now.mid(headerLength, recordLength), old.mid(headerLength, recordLength));
}

TEST_F(LoanHistoryTest, TheHistoryTakesTheCataloguesCodePage)
{
    // A cp866 catalogue, as DOS programs left them.
    {
        // The file is patched while the table is still empty, so no stored text is left in another
        // encoding. The enclosing block closes it before the new connection opens the table.
        QFile file(dir + T);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Byte 29 of a dBase header names the code page of the table's text.
        file.seek(29);
        file.write("\x26", 1);
    }
    // A connection of its own, opened after the code page mark was changed, does the work here
    // instead of the fixture's.
    Connection fresh{std::make_shared<RealFileSystem>()};
    fresh.setFolder(dir);
    fresh.connect();
    Query q(fresh);
    NewDisc d;
    d.title = QStringLiteral("Ёжик в тумане");
    d.type = QStringLiteral("Фильм");
    d.owner = QStringLiteral("Анна");
    d.user = d.owner;
    d.recorded = Recorded;
    ASSERT_EQ(addUnlessTitleExists(q, T, d), AddOutcome::Added);
    ASSERT_FALSE(give(q, T, d.title, QStringLiteral("Пётр"), Today, Due).failure);
    QFile history(dir + H);
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    const QByteArray bytes = history.readAll();
    // The new history carries the same mark as the catalogue. The byte search below shows that the
    // text really is encoded that way, and reading it back gives the name again.
    EXPECT_EQ(quint8(bytes.at(29)), 0x26);
    EXPECT_TRUE(bytes.contains(QByteArray("\x8f\xf1\xe2\xe0"))); // «Пётр» in cp866
    EXPECT_EQ(readLoans(fresh, T).at(0).holder, QStringLiteral("Пётр"));
}

TEST_F(LoanHistoryTest, AHistoryThatCannotBeWrittenLeavesTheLoanStanding)
{
    add(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    ASSERT_TRUE(QDir(dir).mkdir(H)); // a folder where the table would go
    // The failure comes back as a value and not as an exception, because the catalogue was already
    // updated and that part is not undone.
    const HistoryFailure failure =
        give(query, T, QStringLiteral("Alien"), QStringLiteral("Борис"), Today, Due).failure;
    ASSERT_TRUE(failure);
    // Just the fixed opening is compared, since the reason that follows it depends on what went
    // wrong.
    EXPECT_TRUE(failure->text().startsWith(QStringLiteral("История выдачи не записана: ")))
        << failure->text().toStdString();
    const std::optional<Lending> now = lendingOf(query, T, QStringLiteral("Alien"));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->holder, QStringLiteral("Борис"));
}

// The real files, with the next shared lock of one file refused as a
// program that holds the file would refuse it: one read of it fails.
class OneReadRefused final : public test::ForwardingFiles
{
public:
    explicit OneReadRefused(QString file) : file_(std::move(file)) {}
    bool armed = false;

    std::unique_ptr<FileLock> lock(const QString& path, LockMode mode) override
    {
        // Exclusive locks pass even while armed, so writing the history can succeed after reading
        // it has failed. The path is matched by its ending, so the file name alone is enough.
        if (armed && mode == LockMode::Shared && path.endsWith(file_)) {
            // Cleared before the throw, so the command's later reads of the same file succeed.
            armed = false;
            throw StoreError(StoreError::Kind::InUse, QStringLiteral("Файл занят."));
        }
        return ForwardingFiles::lock(path, mode);
    }

private:
    QString file_;
};

// The rows a change may rewrite could not be read, yet the change was written:
// the user learns that its undo will not take the history back.
TEST_F(LoanHistoryTest, AHistoryWrittenWithoutItsUndoIsReported)
{
    add(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    giveTo(QStringLiteral("Alien"), QStringLiteral("Борис"), Due, QDate(2024, 12, 1));
    // The test keeps its own pointer to the files so that it can arm them after the connection has
    // been made.
    auto files = std::make_shared<OneReadRefused>(H);
    Connection refusing(files);
    refusing.setConnectionText(Connection::connectionTextFor(dir));
    refusing.connect();
    Query q(refusing);
    // Armed after connecting and after the first loan was written through the fixture's
    // connection, so the refusal falls on the give below.
    files->armed = true;
    const HistoryChange change =
        give(q, T, QStringLiteral("Alien"), QStringLiteral("Вера"), Today, Later);
    EXPECT_FALSE(files->armed); // the history was read, and refused once
    EXPECT_EQ(history(), (QStringList{"Alien|Борис|Анна|01.12.2024|05.01.2025|19.12.2024",
                                      "Alien|Вера|Анна|19.12.2024|01.02.2025|"}));
    // Without the rows as they were before, no action to take the change back can be built. The
    // history is written all the same, and the failure text says that undo will not restore it.
    EXPECT_FALSE(change.takeBack);
    ASSERT_TRUE(change.failure);
    EXPECT_TRUE(change.failure->text().startsWith(
        QStringLiteral("История выдачи записана, но отмена её не вернёт: Файл занят.")))
        << change.failure->text().toStdString();
}

TEST_F(LoanHistoryTest, ADamagedHistoryIsReportedOnceAndAMissingOneIsNot)
{
    // A catalogue without loans has no history file, and that must not count as a problem.
    EXPECT_FALSE(checkHistory(connection, T));
    QFile junk(dir + H);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a table at all, but long enough to have a header of 32 bytes");
    junk.close();
    const HistoryFailure problem = checkHistory(connection, T);
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->text().startsWith(QStringLiteral("Историю выдачи нельзя прочесть")));
}

TEST_F(LoanHistoryTest, ClearingTheHistoryCanBeTakenBackWithTheCatalogue)
{
    add(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    add(QStringLiteral("Heat"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    giveTo(QStringLiteral("Alien"), QStringLiteral("Борис"), Due, QDate(2024, 12, 1));
    giveTo(QStringLiteral("Heat"), QStringLiteral("Вера"), std::nullopt);
    const QStringList loans = history();
    ASSERT_EQ(loans.size(), 2);

    // The rows have to be read before the clear, because the undo step is built from them
    // afterwards.
    const undo::SeenRows discs = undo::allRows(query, T);
    catalogue_files::clear(query, T);
    // Clearing the catalogue does not clear its history; this second call does, and returns the
    // action that puts the loans back. It returns nothing where there is no history.
    const std::optional<undo::UndoAction> recall = clearLoans(connection, T);
    ASSERT_TRUE(recall);
    EXPECT_EQ(history(), QStringList());
    undo::UndoStep step = undo::deleted(query, discs, undo::clearWhat());
    // The history's action joins the catalogue's step instead of forming its own, so a single
    // undoLast brings back both the discs and the loans.
    step.actions.push_back(*recall);
    undo::UndoHistory steps;
    steps.push(std::move(step));
    steps.undoLast(query);
    EXPECT_EQ(history(), loans);
    EXPECT_TRUE(lendingOf(query, T, QStringLiteral("Heat")).has_value());

    EXPECT_FALSE(clearLoans(connection, QStringLiteral("other.dbf"))); // no history: nothing
}

TEST_F(LoanHistoryTest, SaveAsCopiesTheHistoryAndRenamingMovesIt)
{
    add(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    giveTo(QStringLiteral("Alien"), QStringLiteral("Борис"), Due);
    // Copying and renaming work on files and take a file system, not the open connection.
    RealFileSystem files;
    // A copy over a catalogue with a history of its own replaces that history.
    catalogue_files::copy(files, dir, T, dir, QStringLiteral("copy.dbf"));
    ASSERT_TRUE(QFile::exists(dir + QStringLiteral("copy_loans.dbf")));
    EXPECT_EQ(readLoans(connection, QStringLiteral("copy.dbf")).size(), 1u);
    // This catalogue has no history. Copying it over copy.dbf must therefore remove
    // copy_loans.dbf, or the loans of the replaced catalogue would appear to belong to the new
    // one.
    catalogue_files::create(connection, dir, QStringLiteral("empty.dbf"));
    catalogue_files::copy(files, dir, QStringLiteral("empty.dbf"), dir, QStringLiteral("copy.dbf"));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("copy_loans.dbf")));

    catalogue_files::renameQuietly(files, dir, T, QStringLiteral("moved.dbf"), false);
    EXPECT_FALSE(QFile::exists(dir + H));
    EXPECT_EQ(readLoans(connection, QStringLiteral("moved.dbf")).size(), 1u);
}

TEST(LoanHistoryNames, TheHistoryIsNamedAfterTheCatalogue)
{
    // The suffix goes before the last dot and the extension keeps its case, so a name with several
    // dots is split at the final one. A name without a dot gets the suffix at its end.
    EXPECT_EQ(historyTableFor(QStringLiteral("discs.dbf")), QStringLiteral("discs_loans.dbf"));
    EXPECT_EQ(historyTableFor(QStringLiteral("Мои.диски.DBF")),
              QStringLiteral("Мои.диски_loans.DBF"));
    EXPECT_EQ(historyTableFor(QStringLiteral("discs")), QStringLiteral("discs_loans"));
}

// Runs the command through the shell and collects its standard output. The exit status is dropped,
// so a failed start or script shows up as empty or unusable output, which the caller must check.
QByteArray runCommand(const QString& command)
{
    QByteArray output;
    FILE* pipe = ::popen(command.toLocal8Bit().constData(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, qsizetype(got));
    ::pclose(pipe);
    return output;
}

TEST_F(LoanHistoryTest, DbfreadReadsTheHistory)
{
    // The same interpreter path is used for the real run below, so a module found by another
    // python would not count.
    if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-dbfread is not installed";
    // The apostrophes would end a quoted SQL text early if a command joined the title into its
    // statement unescaped, so this title goes through adding, giving and returning.
    add(QStringLiteral("Rock'n'Roll"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    giveTo(QStringLiteral("Rock'n'Roll"), QStringLiteral("Пётр"), Due, QDate(2024, 12, 1));
    returnDisc(QStringLiteral("Rock'n'Roll"), QStringLiteral("Анна"), ReturnCase::OwnComesBack,
               Answer::Ok);
    giveTo(QStringLiteral("Rock'n'Roll"), QStringLiteral("Вера"), std::nullopt);

    QFile script(dir + QStringLiteral("read.py"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // No encoding is passed, so dbfread has to take it from the mark in the table's header.
    // default=str turns dates into text such as "2024-12-01", while an empty date becomes null.
    script.write("import dbfread, json, sys\n"
                 "t = dbfread.DBF(sys.argv[1])\n"
                 "print(json.dumps({'encoding': t.encoding, 'fields': t.field_names,\n"
                 "  'types': [f.type + str(f.length) for f in t.fields],\n"
                 "  'rows': [dict(r) for r in t]}, default=str))\n");
    script.close();
    const QByteArray output =
        runCommand(QStringLiteral("/usr/bin/python3 '%1' '%2'").arg(script.fileName(), dir + H));
    const QJsonObject read = QJsonDocument::fromJson(output).object();
    // Output that is not valid JSON parses to an empty object, so a script that failed is caught
    // here, with whatever it printed.
    ASSERT_FALSE(read.isEmpty()) << output.toStdString();
    EXPECT_EQ(read.value(QStringLiteral("encoding")).toString(), QStringLiteral("cp1251"));
    EXPECT_EQ(read.value(QStringLiteral("fields")).toVariant().toStringList(),
              (QStringList{"NAM", "WHO", "OWN", "DAT_OUT", "DAT_DUE", "DAT_BACK"}));
    // Each entry joins the field's type letter and its length, so C100 is text of 100 bytes and D8
    // a date of eight digits.
    EXPECT_EQ(read.value(QStringLiteral("types")).toVariant().toStringList(),
              (QStringList{"C100", "C100", "C100", "D8", "D8", "D8"}));
    const QJsonArray rows = read.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("NAM")).toString(), QStringLiteral("Rock'n'Roll"));
    EXPECT_EQ(first.value(QStringLiteral("WHO")).toString(), QStringLiteral("Пётр"));
    EXPECT_EQ(first.value(QStringLiteral("OWN")).toString(), QStringLiteral("Анна"));
    EXPECT_EQ(first.value(QStringLiteral("DAT_OUT")).toString(), QStringLiteral("2024-12-01"));
    EXPECT_EQ(first.value(QStringLiteral("DAT_DUE")).toString(), QStringLiteral("2025-01-05"));
    EXPECT_EQ(first.value(QStringLiteral("DAT_BACK")).toString(), QStringLiteral("2024-12-19"));
    const QJsonObject second = rows[1].toObject();
    EXPECT_EQ(second.value(QStringLiteral("WHO")).toString(), QStringLiteral("Вера"));
    // The second loan was given without a due date and is still open. Another program must see
    // both dates as absent, not as some filler date.
    EXPECT_TRUE(second.value(QStringLiteral("DAT_DUE")).isNull());
    EXPECT_TRUE(second.value(QStringLiteral("DAT_BACK")).isNull());
}

} // namespace
} // namespace korvel::loans
