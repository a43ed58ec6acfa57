// SPDX-License-Identifier: GPL-3.0-or-later
// The memo file's rules and the table file's own checks, on an in-memory
// folder: a missing memo file loses no pointer, a memo file that does not fit
// its table is refused for writing, comments keep their line breaks and every
// byte, a header naming a column twice is read by position, the code page of a table
// without a language driver byte is told right, and table names run to the
// white space after them.

#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableFiles.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <optional>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace korvel {
namespace {

const QString Folder = QStringLiteral("/db/");
const QString Table = QStringLiteral("/db/d.dbf");
const QString Memo = QStringLiteral("/db/d.dbt");

class MemoRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files_->addFolder(Folder);
        connection_.setConnectionText(Connection::connectionTextFor(Folder));
    }

    void run(const QString& statement, const QString& comment = {})
    {
        Query query(connection_);
        query.addLine(statement);
        query.addParameter(QStringLiteral("pc"), comment);
        query.execute();
    }

    std::optional<StoreError> failure(const QString& statement, const QString& comment = {})
    {
        try {
            run(statement, comment);
        } catch (const StoreError& error) {
            return error;
        }
        return std::nullopt;
    }

    // NAM|COMM of every row, in file order.
    QStringList rows(const QString& table = QStringLiteral("d.dbf"))
    {
        Query query(connection_);
        query.addLine(QStringLiteral("select * from ") + table);
        query.open();
        QStringList result;
        for (int r = 0; r < query.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < query.columnCount(); ++c)
                cells << query.value(r, c);
            result << cells.join(u'|');
        }
        return result;
    }

    void makeTableWithComments()
    {
        run(QStringLiteral("create table d.dbf (NAM char(20), COMM memo)"));
        run(QStringLiteral("insert into d.dbf (NAM, COMM) values('a', :pc)"),
            QStringLiteral("один"));
        run(QStringLiteral("insert into d.dbf (NAM) values('b')"));
        run(QStringLiteral("insert into d.dbf (NAM, COMM) values('c', :pc)"),
            QStringLiteral("три"));
    }

    std::shared_ptr<MemoryFileSystem> files_ = std::make_shared<MemoryFileSystem>();
    Connection connection_{files_};
};

// A memo file moved away: comments read as empty, every write that would
// drop a pointer is refused naming the missing file, and nothing is lost
// once the file is back.
TEST_F(MemoRules, AMissingMemoFileLosesNoPointer)
{
    makeTableWithComments();
    const QByteArray memo = files_->contents(Memo);
    files_->remove(Memo);
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("a|"), QStringLiteral("b|"), QStringLiteral("c|")}));
    EXPECT_EQ(TableFiles(*files_).missingMemo(Table), Memo);

    const QByteArray table = files_->contents(Table);
    run(QStringLiteral("create table t.dbf (NAM char(20), COMM memo)"));
    for (const QString& statement :
         {QStringLiteral("update d.dbf set COMM=:pc where NAM='a'"),
          QStringLiteral("update d.dbf set COMM=NULL where NAM='a'"),
          QStringLiteral("update d.dbf set NAM='x', COMM='' where NAM='c'"),
          QStringLiteral("insert into d.dbf (NAM, COMM) values('d', :pc)"),
          QStringLiteral("insert into t.dbf select * from d.dbf")}) {
        SCOPED_TRACE(statement.toStdString());
        const auto error = failure(statement, QStringLiteral("новый"));
        ASSERT_TRUE(error.has_value()) << "the write went through";
        EXPECT_EQ(error->kind(), StoreError::Kind::NotFound);
        EXPECT_TRUE(error->text().contains(QStringLiteral("d.dbt"))) << error->text().toStdString();
        EXPECT_EQ(files_->contents(Table), table);
    }
    EXPECT_EQ(rows(QStringLiteral("t.dbf")), QStringList());
    // Writes that keep every pointer still work.
    run(QStringLiteral("update d.dbf set NAM='A' where NAM='a'"));
    run(QStringLiteral("insert into d.dbf (NAM) values('e')"));

    files_->put(Memo, memo);
    EXPECT_EQ(TableFiles(*files_).missingMemo(Table), QString());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("A|один"), QStringLiteral("b|"),
                                   QStringLiteral("c|три"), QStringLiteral("e|")}));
}

// Another table's memo file beside d.dbf: its rows point past that file's
// end, so a read refuses it, and so must an insert with a comment, which
// would write where a row already points and make the damage look healthy.
TEST_F(MemoRules, AMemoFileThatDoesNotFitItsTableIsRefusedForWriting)
{
    makeTableWithComments();
    run(QStringLiteral("insert into d.dbf (NAM, COMM) values('long', :pc)"), QString(2000, u'ж'));
    const QByteArray table = files_->contents(Table);
    const QByteArray ownMemo = files_->contents(Memo);
    struct Foreign
    {
        const char* name;
        QByteArray memo;
    };
    // A fresh memo file of another table: no entry at all.
    QByteArray fresh(512, '\0');
    qToLittleEndian<quint32>(1, fresh.data());
    // Entries claimed twice: two rows pointing at the same block.
    QByteArray twice = table;
    const int recordLength = qFromLittleEndian<quint16>(table.constData() + 10);
    const int headerLength = qFromLittleEndian<quint16>(table.constData() + 8);
    ASSERT_EQ(recordLength, 1 + 20 + 10);
    const int comm = headerLength + 1 + 20;
    twice.replace(headerLength + 2 * recordLength + 1 + 20, 10,
                  table.mid(comm, 10)); // row c takes row a's block
    // The own memo file cut after its second entry, its header saying so.
    QByteArray cut = ownMemo.left(3 * 512);
    qToLittleEndian<quint32>(3, cut.data());
    for (const Foreign& foreign : {Foreign{"fresh memo file of another table", fresh},
                                   Foreign{"own memo cut after its second entry", cut}}) {
        SCOPED_TRACE(foreign.name);
        files_->put(Memo, foreign.memo);
        const auto error =
            failure(QStringLiteral("insert into d.dbf (NAM, COMM) values('new', :pc)"),
                    QStringLiteral("новый"));
        ASSERT_TRUE(error.has_value()) << "the insert wrote into a foreign memo file";
        EXPECT_EQ(error->kind(), StoreError::Kind::Damaged);
        EXPECT_TRUE(error->text().contains(QStringLiteral("d.dbt"))) << error->text().toStdString();
        EXPECT_EQ(files_->contents(Memo), foreign.memo);
        EXPECT_EQ(files_->contents(Table), table);
    }
    files_->put(Memo, ownMemo);
    files_->put(Table, twice);
    const auto error =
        failure(QStringLiteral("update d.dbf set COMM=:pc where NAM='b'"), QStringLiteral("новый"));
    ASSERT_TRUE(error.has_value()) << "a memo block claimed twice was written to";
    EXPECT_EQ(error->kind(), StoreError::Kind::Damaged);
    EXPECT_EQ(files_->contents(Memo), ownMemo);
}

// Byte 0x1A ends a dBase III memo: a comment holding it would be cut.
TEST_F(MemoRules, ACommentWithTheDbase3EndMarkIsRefusedNotCut)
{
    makeTableWithComments();
    QByteArray table = files_->contents(Table);
    table[0] = char(dbf::VersionDbase3Memo);
    files_->put(Table, table);
    const QByteArray memo = files_->contents(Memo);
    const auto error =
        failure(QStringLiteral("update d.dbf set COMM=:pc where NAM='b'"), QStringLiteral("a\x1A"
                                                                                          "b"));
    ASSERT_TRUE(error.has_value()) << "the comment was cut: " << rows().join(u' ').toStdString();
    EXPECT_EQ(error->kind(), StoreError::Kind::Refused);
    EXPECT_TRUE(error->text().contains(QStringLiteral("COMM"))) << error->text().toStdString();
    EXPECT_EQ(files_->contents(Table), table);
    EXPECT_EQ(files_->contents(Memo), memo);
    // The same comment in a dBase IV table is kept whole: its length is stated.
    table[0] = char(dbf::VersionDbase4Memo);
    files_->put(Table, table);
    run(QStringLiteral("update d.dbf set COMM=:pc where NAM='b'"), QStringLiteral("a\x1A"
                                                                                  "b"));
    EXPECT_EQ(rows().at(1), QStringLiteral("b|a\x1A"
                                           "b"));
}

// Comments are stored with CR LF, as the Windows programs sharing these files
// write them; reads give the program line feeds whichever form the file holds,
// so the text it wrote is the text it reads.
TEST_F(MemoRules, LineBreaksAreStoredAsCrLfAndReadAsTheProgramWroteThem)
{
    run(QStringLiteral("create table d.dbf (NAM char(20), COMM memo)"));
    const QString written = QStringLiteral("первая\nвторая\n\nчетвёртая");
    for (const QString& given :
         {written, QString(written).replace(u'\n', QStringLiteral("\r\n"))}) {
        run(QStringLiteral("insert into d.dbf (NAM, COMM) values('a', :pc)"), given);
        run(QStringLiteral("update d.dbf set COMM=:pc where NAM='a'"), given);
    }
    // Two inserts and three updated rows: five entries of three line breaks.
    const QByteArray memo = files_->contents(Memo);
    EXPECT_EQ(memo.count("\r\n"), 5 * 3);
    EXPECT_EQ(memo.count('\n'), memo.count("\r\n")) << "a bare line feed is stored";
    EXPECT_EQ(rows(),
              (QStringList{QStringLiteral("a|") + written, QStringLiteral("a|") + written}));
}

// A header naming a column twice (some GIS programs write such tables) is
// read by position, and so is written: only a statement that names the
// doubled column is refused, as which of the two it means is anybody's guess.
TEST_F(MemoRules, AColumnNamedTwiceIsReadByPositionAndOnlyStatementsNamingItAreRefused)
{
    run(QStringLiteral("create table d.dbf (NAM char(20), Q char(10), R char(10))"));
    run(QStringLiteral("insert into d.dbf (NAM, Q, R) values('a', 'b', 'c')"));
    QByteArray table = files_->contents(Table);
    table.replace(64, 3, QByteArray("r\0\0", 3)); // the second column becomes "r"
    files_->put(Table, table);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("a|b|c")});
    run(QStringLiteral("insert into d.dbf (NAM) values('d')"));
    run(QStringLiteral("update d.dbf set nam='e' where nam='d'"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a|b|c"), QStringLiteral("e||")}));

    const QByteArray before = files_->contents(Table);
    for (const QString& statement : {QStringLiteral("select * from d.dbf where r='c'"),
                                     QStringLiteral("select distinct r from d.dbf"),
                                     QStringLiteral("insert into d.dbf (R) values('x')"),
                                     QStringLiteral("update d.dbf set r='x' where nam='a'")}) {
        SCOPED_TRACE(statement.toStdString());
        std::optional<StoreError> error;
        try {
            Query query(connection_);
            query.addLine(statement);
            if (statement.startsWith(QLatin1String("select")))
                query.open();
            else
                query.execute();
        } catch (const StoreError& e) {
            error = e;
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), StoreError::Kind::Refused);
        EXPECT_TRUE(error->text().contains(QStringLiteral("R"))) << error->text().toStdString();
        EXPECT_EQ(files_->contents(Table), before);
    }
}

// A table without a language driver byte is told cp866 or cp1251 from its
// bytes; cp1251 titles full of Ё and the first small letters are cp1251, and
// a write goes in the encoding the reads use.
TEST_F(MemoRules, TheCodePageGuessKnowsCp1251YoAndWritesAsItReads)
{
    struct Guess
    {
        const char* name;
        QStringList titles;
        QByteArray bytes; // of the titles joined, as the code page stores them
    };
    const Guess guesses[] = {
        {"cp1251 Ё words",
         {QStringLiteral("Ёлка"), QStringLiteral("Ёжик")},
         QByteArray("\xA8\xEB\xEA\xE0\xA8\xE6\xE8\xEA")},
        {"cp1251 small letters",
         {QStringLiteral("ёлка"), QStringLiteral("абвгд")},
         QByteArray("\xB8\xEB\xEA\xE0\xE0\xE1\xE2\xE3\xE4")},
        {"cp866 words",
         {QStringLiteral("Привет"), QStringLiteral("рыба")},
         QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2\xE0\xEB\xA1\xA0")},
        {"cp866 Ё words",
         {QStringLiteral("Ёлка"), QStringLiteral("Ёжик")},
         QByteArray("\xF0\xAB\xAA\xA0\xF0\xA6\xA8\xAA")},
    };
    for (const Guess& guess : guesses) {
        SCOPED_TRACE(guess.name);
        if (files_->exists(Table))
            files_->remove(Table);
        run(QStringLiteral("create table d.dbf (NAM char(20))"));
        QByteArray table = files_->contents(Table);
        table[dbf::LanguageDriverOffset] = 0;
        table.chop(1);
        qsizetype at = 0;
        for (const QString& title : guess.titles) {
            QByteArray record(21, ' ');
            record.replace(1, title.size(), guess.bytes.mid(at, title.size()));
            at += title.size();
            table += record;
        }
        table += '\x1A';
        qToLittleEndian<quint32>(quint32(guess.titles.size()), table.data() + 4);
        files_->put(Table, table);
        EXPECT_EQ(rows(), guess.titles);
        run(QStringLiteral("insert into d.dbf (NAM) values(:pc)"), guess.titles.first());
        const QByteArray after = files_->contents(Table);
        EXPECT_EQ(after.mid(table.size() - 1 + 1, guess.titles.first().size()),
                  guess.bytes.left(guess.titles.first().size()));
        EXPECT_EQ(rows(), guess.titles + QStringList{guess.titles.first()});
    }
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// Every statement shape puts white space, a line break or the end after its
// table name, so a name runs up to there, whatever signs it holds; only a
// path separator or ".." is refused, and an unusable name can be asked about
// before anything is created.
TEST_F(MemoRules, TableNamesRunToTheWhiteSpaceAfterThem)
{
    for (const QString& name : {QStringLiteral("discs_(1).dbf"), QStringLiteral("it's.dbf"),
                                QStringLiteral("semi;colon.dbf"), QStringLiteral("a,b=c:d.dbf"),
                                QStringLiteral("Диски_(копия).DBF")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(TableFiles::unusableNameReason(name), QString());
        run(QStringLiteral("create table %1 (NAM char(20), COMM memo)").arg(name));
        run(QStringLiteral("insert into %1 (NAM, COMM) values('a', :pc)").arg(name),
            QStringLiteral("к"));
        run(QStringLiteral("insert into %1 select * from %1").arg(name));
        run(QStringLiteral("update %1\r\nset NAM='b' where NAM='a'").arg(name));
        run(QStringLiteral("delete from %1 where COMM='x'").arg(name));
        EXPECT_EQ(rows(name), (QStringList{QStringLiteral("b|к"), QStringLiteral("b|к")}));
        EXPECT_TRUE(files_->exists(Folder + name));
    }
    for (const QString& name : {QStringLiteral("dots..dbf"), QStringLiteral("back\\slash.dbf"),
                                QStringLiteral("sub/d.dbf"), QStringLiteral("..")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(TableFiles::unusableNameReason(name).isEmpty());
        const auto error =
            failure(QStringLiteral("create table %1 (NAM char(20), COMM memo)").arg(name));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), StoreError::Kind::Refused);
    }
    EXPECT_FALSE(TableFiles::unusableNameReason(QStringLiteral("two words.dbf")).isEmpty());
    EXPECT_FALSE(TableFiles::unusableNameReason(QStringLiteral("a\"b.dbf")).isEmpty());
    EXPECT_FALSE(TableFiles::unusableNameReason(QString()).isEmpty());
    EXPECT_EQ(files_->fileNames(Folder).size(), 10); // five tables with their memo files
}

} // namespace
} // namespace korvel
