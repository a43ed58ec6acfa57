// SPDX-License-Identifier: GPL-3.0-or-later
// Taking changes back: every kind of change undone gives the table's rows back
// byte for byte, and a step that no longer fits changes nothing.
#include "store/Undo.h"
#include "store/UndoSteps.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "store/CatalogueFiles.h"
#include "store/CatalogueStatements.h"
#include "store/DiscCommands.h"
#include "store/QueryStatement.h"
#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

namespace korvel::undo {
namespace {

// Exercises the undo history against a real table in a temporary folder. The fixture builds the
// same small catalogue before each test. A case then makes a change, wraps it in an UndoStep and
// pushes it, and undoLast takes it back. Results are checked twice: as field text read through the
// engine, and as raw record bytes read straight from the file. Steps that rewrite or delete rows
// need those rows read before the change, so the order inside each case matters. Two tables of
// cases drive the parameterised tests, one for undos that fit and one for undos that must be
// refused.
const QString T = QStringLiteral("discs.dbf");
const QDate Today(2024, 12, 19);

// The live records of a table file as its bytes hold them, in file order.
std::vector<QByteArray> liveRecordBytes(const QString& path)
{
    // Reads the file without the engine, so a fault in the engine's own reading cannot hide a
    // wrong byte. A file that will not open gives an empty list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Header numbers are stored low byte first: the bytes 21 01 (hex) give 0x21 | 0x01 << 8 = 289.
    const auto u16 = [&](int at) {
        return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8;
    };
    const qint64 count = qint64(quint8(bytes[4])) | qint64(quint8(bytes[5])) << 8 |
                         qint64(quint8(bytes[6])) << 16 | qint64(quint8(bytes[7])) << 24;
    const int headerLength = u16(8);
    const int recordLength = u16(10);
    std::vector<QByteArray> records;
    for (qint64 r = 0; r < count; ++r) {
        const QByteArray record = bytes.mid(headerLength + r * recordLength, recordLength);
        // A record's first byte is its deletion mark, and a space means live. Deleted records stay
        // in the file and are skipped here.
        if (record.startsWith(' '))
            records.push_back(record);
    }
    return records;
}

class UndoTest : public ::testing::Test
{
protected:
    // Leaves four records: Джаз, Alien and Doom live as records 1 to 3, and a deleted second Doom
    // as record 4. The recall statements in Meddlings name these numbers, so adding or reordering
    // discs here means changing them too.
    void SetUp() override
    {
        // Statements below write dates as text, such as '05.01.2025', so the format is fixed
        // rather than left to the machine's settings.
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        folder = temp.path() + QLatin1Char('/');
        catalogue_files::create(connection, folder, T);
        connection.setConnectionText(Connection::connectionTextFor(folder));
        connection.connect();
        // The comments cover three shapes: one with a line break, one empty and one plain.
        for (const auto& [title, comment] : {std::pair{"Джаз", "лучший\r\nконцерт"},
                                             std::pair{"Alien", ""}, std::pair{"Doom", "игра"}}) {
            records::NewDisc d;
            d.title = QString::fromUtf8(title);
            d.type = QStringLiteral("Фильм");
            d.genre = QStringLiteral("Жанр");
            d.owner = QStringLiteral("Анна");
            d.user = QStringLiteral("Анна");
            d.recorded = QDate(2024, 1, 2);
            d.comment = QString::fromUtf8(comment);
            records::addUnlessTitleExists(query, T, d);
        }
        // A disc deleted long ago under a title used again: recalling the
        // later one must not bring it back.
        run(QStringLiteral("insert into discs.dbf (nam, typ) values('Doom', 'old')"));
        // Matches on the type, because the title would also delete the live Doom, whose type is
        // Фильм.
        run(QStringLiteral("delete from discs.dbf where typ = 'old'"));
    }
    // The date format is shared by the whole process and outlives the fixture, so it is put back
    // after each test.
    void TearDown() override { ShortDate::setFormatForTesting(QString()); }

public:
    // Public, like the members below, because the lambdas in the case tables work on the fixture
    // from outside. It uses its own Query, which leaves the shared one alone.
    void run(const QString& statement)
    {
        Query q(connection);
        executeStatement(q, statement);
    }

    // Every live row as "NAM|TYP|OWN|WHER|DAT|DAT2|COMM".
    QStringList rows()
    {
        Query q(connection);
        openStatement(q, QStringLiteral("select * from ") + T);
        QStringList result;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (const char* f : {"NAM", "TYP", "OWN", "WHER", "DAT", "DAT2", "COMM"})
                cells << q.field(QString::fromLatin1(f));
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    }

    std::vector<QByteArray> bytes() const { return liveRecordBytes(folder + T); }

    // Members are destroyed in reverse order, so the query and then the connection go before the
    // folder that holds their files is removed. Keep the folder first and the query after its
    // connection.
    QTemporaryDir temp;
    QString folder;
    Connection connection{std::make_shared<RealFileSystem>()};
    Query query{connection};
    UndoHistory history;
};

// The comment's memo pointer is the last ten bytes of a record.
QByteArray withoutMemoPointer(QByteArray record)
{
    record.chop(10);
    return record;
}

struct ChangeCase
{
    const char* name;
    // Makes the change and returns the step for it without pushing it; the test does the pushing.
    std::function<UndoStep(UndoTest&)> change;
    // When set, the memo pointer is left out of the byte comparison, since a comment written again
    // may sit elsewhere in the memo file. Its text is still compared, through the COMM column of
    // rows().
    bool memoRewritten = false;   // the change wrote the comment anew
    const char* before = nullptr; // a statement that sets the scene first
};

class UndoEachChange : public UndoTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(UndoEachChange, GivesTheRowsBackByteForByte)
{
    // Runs ahead of the snapshots, so the undo must return to the scene it sets and not to the
    // fixture's first state.
    if (GetParam().before)
        run(QString::fromUtf8(GetParam().before));
    const std::vector<QByteArray> before = bytes();
    const QStringList rowsBefore = rows();
    UndoStep step = GetParam().change(*this);
    // Without this a case whose change had no effect would pass, as there would be nothing to give
    // back.
    ASSERT_NE(bytes(), before) << "the change changed nothing";
    // Copied out first, because the step is moved into the history on the next line.
    const QString what = step.what;
    history.push(std::move(step));
    EXPECT_EQ(history.undoLast(query), what);
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(rows(), rowsBefore);
    const std::vector<QByteArray> after = bytes();
    // Stops the test on a different count, which also keeps the indexing below within both lists.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        if (GetParam().memoRewritten)
            EXPECT_EQ(withoutMemoPointer(after[i]), withoutMemoPointer(before[i])) << i;
        else
            EXPECT_EQ(after[i], before[i]) << i;
    }
}

const ChangeCase Changes[] = {
    {"Add",
     [](UndoTest& t) {
         records::NewDisc d;
         d.title = QStringLiteral("Новый");
         d.type = QStringLiteral("CD");
         d.owner = d.user = QStringLiteral("Борис");
         d.recorded = Today;
         d.comment = QStringLiteral("с комментарием");
         records::addUnlessTitleExists(t.query, T, d);
         // An added disc has no earlier rows to keep, so the step is made from its title once it
         // is in the table.
         return added(t.query, T, d.title);
     }},
    {"EditUnderANewTitle",
     [](UndoTest& t) {
         // Read while the disc still bears its old title. The step is then given the new title,
         // Блюз, while its description uses the old one from d.key.
         const SeenRows before = rowsTitled(t.query, T, QStringLiteral("Джаз"));
         records::EditedDisc d;
         d.key = QStringLiteral("Джаз");
         d.title = QStringLiteral("Блюз");
         d.type = QStringLiteral("DVD");
         d.owner = d.user = QStringLiteral("Вера");
         d.recorded = Today;
         d.returnBy = QDate(2025, 2, 1);
         d.comment = QStringLiteral("другой");
         d.hadComment = true;
         loans::HistoryChange history;
         records::applyEditUnlessTitleTaken(t.query, T, d, history);
         return rewritten(t.query, before, d.title, editWhat(d.key));
     },
     true},
    {"EditEmptyingTheComment",
     [](UndoTest& t) {
         const SeenRows before = rowsTitled(t.query, T, QStringLiteral("Doom"));
         // The new comment is left unset while hadComment is true: this disc was added with the
         // comment "игра", which the undo must bring back.
         records::EditedDisc d;
         d.key = d.title = QStringLiteral("Doom");
         d.type = QStringLiteral("Игра");
         d.owner = d.user = QStringLiteral("Анна");
         d.recorded = Today;
         d.hadComment = true;
         loans::HistoryChange history;
         records::applyEditUnlessTitleTaken(t.query, T, d, history);
         return rewritten(t.query, before, d.title, editWhat(d.key));
     },
     true},
    {"Give",
     [](UndoTest& t) {
         const SeenRows before = rowsTitled(t.query, T, QStringLiteral("Alien"));
         (void)records::give(t.query, T, QStringLiteral("Alien"), QStringLiteral("Пётр"), Today,
                             QDate(2025, 1, 5));
         return rewritten(t.query, before, QStringLiteral("Alien"), giveWhat("Alien"));
     }},
    {"ReturnHome",
     [](UndoTest& t) {
         // The statement at the end of this case has already lent Alien to Пётр, so there is a
         // loan to end and then to restore.
         const SeenRows before = rowsTitled(t.query, T, QStringLiteral("Alien"));
         t.run(records::returnDisc(T, QStringLiteral("Alien"), QStringLiteral("Анна"), Today));
         return rewritten(t.query, before, QStringLiteral("Alien"), returnWhat("Alien"));
     },
     false, "update discs.dbf set wher='Пётр', dat2='05.01.2025' where nam='Alien'"},
    {"Delete",
     [](UndoTest& t) {
         // Record 4 is also a Doom, deleted earlier. If the undo recalled by title alone, four
         // records would be live instead of three and the size check would fail.
         const SeenRows before = rowsTitled(t.query, T, QStringLiteral("Doom"));
         t.run(records::deleteDisc(T, QStringLiteral("Doom")));
         return deleted(t.query, before, deleteWhat("Doom"));
     }},
    {"Clear",
     [](UndoTest& t) {
         const SeenRows before = allRows(t.query, T);
         catalogue_files::clear(t.query, T);
         return deleted(t.query, before, clearWhat());
     }},
};

// The case name ends the test's full name, as in
// Kinds/UndoEachChange.GivesTheRowsBackByteForByte/Add, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Kinds, UndoEachChange, ::testing::ValuesIn(Changes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoTest, StepsGoBackLastFirst)
{
    const QStringList start = rows();
    SeenRows before = rowsTitled(query, T, QStringLiteral("Alien"));
    (void)records::give(query, T, QStringLiteral("Alien"), QStringLiteral("Пётр"), Today,
                        std::nullopt);
    history.push(rewritten(query, before, QStringLiteral("Alien"), giveWhat("Alien")));
    const QStringList given = rows();
    // Read again after the loan: the second step must hold Alien as lent, otherwise undoing the
    // deletion would not lead back to the state in given.
    before = rowsTitled(query, T, QStringLiteral("Alien"));
    run(records::deleteDisc(T, QStringLiteral("Alien")));
    history.push(deleted(query, before, deleteWhat("Alien")));

    // Looking at the next step does not use it up; undoLast returns the same text right after.
    EXPECT_EQ(history.nextWhat(), QStringLiteral("удаление диска «Alien»"));
    EXPECT_EQ(history.undoLast(query), QStringLiteral("удаление диска «Alien»"));
    EXPECT_EQ(rows(), given);
    EXPECT_EQ(history.undoLast(query), QStringLiteral("выдача диска «Alien»"));
    EXPECT_EQ(rows(), start);
    EXPECT_FALSE(history.canUndo());
}

// Another program's change in between: the undo says so, writes nothing and
// forgets the step, which would never fit again.
struct MeddleCase
{
    const char* name;
    std::function<UndoStep(UndoTest&)> change;
    const char* meddling; // another connection's statement after the change
};

class UndoAfterMeddling : public UndoTest, public ::testing::WithParamInterface<MeddleCase>
{
};

TEST_P(UndoAfterMeddling, ChangesNothingAndSaysSo)
{
    history.push(GetParam().change(*this));
    {
        // The block closes this second connection before the undo starts.
        Connection other{std::make_shared<RealFileSystem>()};
        other.setConnectionText(Connection::connectionTextFor(folder));
        Query q(other);
        executeStatement(q, QString::fromUtf8(GetParam().meddling));
    }
    // Taken after the meddling, so the later comparison shows that the refused undo wrote nothing,
    // leaving the other connection's change in place.
    const std::vector<QByteArray> before = bytes();
    try {
        history.undoLast(query);
        FAIL() << "the undo went ahead";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::NotFound);
        EXPECT_TRUE(
            error.text().startsWith(QStringLiteral("Нельзя отменить последнее изменение (")))
            << error.text().toStdString();
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(history.canUndo());
}

const MeddleCase Meddlings[] = {
    {"AddedDiscEdited",
     [](UndoTest& t) {
         t.run(QStringLiteral("insert into discs.dbf (nam, typ) values('Новый', 'CD')"));
         return added(t.query, T, QStringLiteral("Новый"));
     },
     "update discs.dbf set typ='DVD' where nam='Новый'"},
    {"GivenDiscTakenBack",
     [](UndoTest& t) {
         const SeenRows before = rowsTitled(t.query, T, QStringLiteral("Alien"));
         (void)records::give(t.query, T, QStringLiteral("Alien"), QStringLiteral("Пётр"), Today,
                             std::nullopt);
         return rewritten(t.query, before, QStringLiteral("Alien"), giveWhat("Alien"));
     },
     "update discs.dbf set wher='Вера' where nam='Alien'"},
    {"DeletedDiscRecalledElsewhere",
     [](UndoTest& t) {
         // Alien is record 2 in file order, counted from one, which is the number the recall below
         // uses. Once it is live again, the step has no deleted row to bring back.
         const SeenRows before = rowsTitled(t.query, T, QStringLiteral("Alien"));
         t.run(records::deleteDisc(T, QStringLiteral("Alien")));
         return deleted(t.query, before, deleteWhat("Alien"));
     },
     "recall from discs.dbf records '2'"},
    {"ClearedTableFilledAgain",
     [](UndoTest& t) {
         // The recall of records 1-3 revives the three discs of the fixture and leaves the old
         // Doom deleted.
         const SeenRows before = allRows(t.query, T);
         catalogue_files::clear(t.query, T);
         return deleted(t.query, before, clearWhat());
     },
     "recall from discs.dbf records '1-3'"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, UndoAfterMeddling, ::testing::ValuesIn(Meddlings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoTest, AStepIsNoLongerFitWhenTheTableWasPacked)
{
    const SeenRows before = rowsTitled(query, T, QStringLiteral("Doom"));
    run(records::deleteDisc(T, QStringLiteral("Doom")));
    // The step refers to Doom as it stood in the old file. After the pack only Джаз and Alien
    // remain, as two records, so there is no third record to recall.
    history.push(deleted(query, before, deleteWhat("Doom")));
    // A pack leaves the deleted rows behind: the table is written anew from the live ones.
    run(QStringLiteral("create table packed.dbf (NAM char(100), TYP char(100), GEN char(100), "
                       "OWN char(100), WHER char(100), DAT date, DAT2 date, COMM memo)"));
    run(QStringLiteral("insert into packed.dbf select * from discs.dbf"));
    // The table and its memo file are swapped as a pair, because records point into the memo file.
    // Both old files go first, since QFile::rename does not overwrite an existing one.
    ASSERT_TRUE(QFile::remove(folder + T) && QFile::remove(folder + "discs.dbt"));
    ASSERT_TRUE(QFile::rename(folder + "packed.dbf", folder + T) &&
                QFile::rename(folder + "packed.dbt", folder + "discs.dbt"));
    const QStringList packed = rows();
    EXPECT_THROW(history.undoLast(query), StoreError);
    EXPECT_EQ(rows(), packed);
}

// Takes record indexes from zero and writes numbers from one, joining neighbours: 0, 1, 2 become
// 1-3, the lone 4 becomes 5, and 6, 7 become 7-8.
TEST(UndoRecordList, NamesRunsFromOne)
{
    EXPECT_EQ(recordListText({}), QString());
    EXPECT_EQ(recordListText({0}), QStringLiteral("1"));
    EXPECT_EQ(recordListText({0, 1, 2, 4, 6, 7}), QStringLiteral("1-3,5,7-8"));
}

// Pushes steps named 0 to Limit + 4. The size shows that five were dropped, and the next step
// being Limit + 4 shows that the newest was kept.
TEST(UndoHistoryLimit, KeepsTheLatestSteps)
{
    UndoHistory history;
    for (size_t i = 0; i < UndoHistory::Limit + 5; ++i)
        history.push(UndoStep{QString::number(i), {}});
    EXPECT_EQ(history.size(), UndoHistory::Limit);
    EXPECT_EQ(history.nextWhat(), QString::number(UndoHistory::Limit + 4));
}

} // namespace
} // namespace korvel::undo
