// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged catalogues made from a good one, byte by byte: each must open with a
// StoreError that names the damaged file (or, where the damage is one dBase
// tools are known to leave, read sanely), refuse a write the same way, and be
// left exactly as it was.

#include "store/CatalogueFixture.h"
#include "store/CountingFiles.h"
#include "store/engine/FileSystem.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace korvel {
namespace {

using namespace fixture;

// The good catalogue, made once: its table and memo bytes.
struct GoodCatalogue
{
    QByteArray table;
    QByteArray memo;
    int headerLength = 0;
    int recordLength = 0;
    int fieldCount = 0;
    QStringList rows; // as a reader sees them
};

const GoodCatalogue& good()
{
    static const GoodCatalogue catalogue = [] {
        QTemporaryDir dir;
        Connection connection;
        connectTo(connection, folderOf(dir));
        makeCurrentCatalogue(connection);
        GoodCatalogue c;
        c.table = bytesOf(folderOf(dir) + Discs);
        c.memo = bytesOf(folderOf(dir) + DiscsMemo);
        c.headerLength = qFromLittleEndian<quint16>(c.table.constData() + 8);
        c.recordLength = qFromLittleEndian<quint16>(c.table.constData() + 10);
        c.fieldCount = (c.headerLength - 33) / 32;
        c.rows = readTable(connection, Discs);
        return c;
    }();
    return catalogue;
}

// The block number the nth live row (from 0) keeps in COMM, and where.
qint64 commOffset(int record)
{
    const GoodCatalogue& g = good();
    return g.headerLength + qint64(record) * g.recordLength + g.recordLength - 10;
}

quint32 memoBlockOf(int record)
{
    return good().table.mid(commOffset(record), 10).trimmed().toUInt();
}

struct Damage
{
    QString name;
    std::function<void(QByteArray& table, QByteArray& memo)> apply;
    // Empty: the table must be refused with an error naming this file.
    QString refusedNaming = Discs;
    // Where the damage is one a reader must live with: the rows it must read.
    std::function<QStringList()> readsAs = nullptr;
    // Damage inside rows rather than in the header: an insert, which reads
    // only the header and appends, may go ahead.
    bool insideRows = false;
};

std::vector<Damage> damages()
{
    const GoodCatalogue& g = good();
    std::vector<Damage> list;
    // Truncated at every boundary of the header: the fixed part's fields, each
    // field descriptor, the terminator, and the first record.
    QList<int> cuts{0, 1, 4, 8, 10, 12, 29, 31, 32};
    for (int f = 1; f <= g.fieldCount; ++f)
        cuts << 32 + 32 * f;
    cuts << g.headerLength - 1 << g.headerLength << g.headerLength + 1
         << g.headerLength + g.recordLength << g.headerLength + 2 * g.recordLength;
    for (int cut : cuts) {
        list.push_back({QStringLiteral("table cut at byte %1").arg(cut),
                        [cut](QByteArray& t, QByteArray&) { t.truncate(cut); }});
    }
    list.push_back({QStringLiteral("field length 0 (NAM)"),
                    [](QByteArray& t, QByteArray&) { t[32 + 16] = 0; }});
    list.push_back({QStringLiteral("field length 255 (NAM)"),
                    [](QByteArray& t, QByteArray&) { t[32 + 16] = char(255); }});
    list.push_back({QStringLiteral("field length 255 (COMM)"),
                    [&g](QByteArray& t, QByteArray&) { t[32 * g.fieldCount + 16] = char(255); }});
    list.push_back({QStringLiteral("header length past the end"), [](QByteArray& t, QByteArray&) {
                        qToLittleEndian<quint16>(quint16(t.size() + 1), t.data() + 8);
                    }});
    list.push_back({QStringLiteral("header length 0xFFFF"), [](QByteArray& t, QByteArray&) {
                        qToLittleEndian<quint16>(0xFFFF, t.data() + 8);
                    }});
    list.push_back({QStringLiteral("record length 0"), [](QByteArray& t, QByteArray&) {
                        qToLittleEndian<quint16>(0, t.data() + 10);
                    }});
    list.push_back({QStringLiteral("record count 2^32-1"), [](QByteArray& t, QByteArray&) {
                        qToLittleEndian<quint32>(0xFFFFFFFFu, t.data() + 4);
                    }});
    list.push_back(
        {QStringLiteral("memo pointer into the memo header (block 0)"),
         [](QByteArray& t, QByteArray&) { t.replace(commOffset(0), 10, QByteArray("         0")); },
         QString(),
         [&g] {
             // Block 0 is the memo file's own header: by the dBase
             // rule a pointer of 0 means "no comment".
             QStringList rows = g.rows;
             rows[1] = rows[1].left(rows[1].lastIndexOf(u'|') + 1);
             return rows;
         }});
    list.push_back({QStringLiteral("memo pointer past the end of the memo file"),
                    [](QByteArray& t, QByteArray& m) {
                        const QByteArray block = QByteArray::number(m.size() / 512 + 5);
                        t.replace(commOffset(0), 10, block.rightJustified(10, ' '));
                    },
                    DiscsMemo, nullptr, true});
    list.push_back(
        {QStringLiteral("memo pointer of letters"),
         [](QByteArray& t, QByteArray&) { t.replace(commOffset(0), 10, QByteArray("      abcd")); },
         Discs, nullptr, true});
    list.push_back({QStringLiteral("memo length past the end"),
                    [](QByteArray&, QByteArray& m) {
                        const qint64 entry = qint64(memoBlockOf(2)) * 512;
                        qToLittleEndian<quint32>(quint32(m.size()), m.data() + entry + 4);
                    },
                    DiscsMemo, nullptr, true});
    list.push_back({QStringLiteral("memo length 0xFFFFFFFF"),
                    [](QByteArray&, QByteArray& m) {
                        const qint64 entry = qint64(memoBlockOf(0)) * 512;
                        qToLittleEndian<quint32>(0xFFFFFFFFu, m.data() + entry + 4);
                    },
                    DiscsMemo, nullptr, true});
    list.push_back({QStringLiteral("memo pointer into the middle of an entry"),
                    [](QByteArray& t, QByteArray&) {
                        // The long comment runs over several blocks; its second
                        // block starts no entry.
                        const QByteArray block = QByteArray::number(memoBlockOf(2) + 1);
                        t.replace(commOffset(0), 10, block.rightJustified(10, ' '));
                    },
                    DiscsMemo, nullptr, true});
    for (const char flag : {'\0', 'x', char(0x1A)}) {
        list.push_back(
            {QStringLiteral("record 2 flagged 0x%1").arg(uchar(flag), 2, 16, QLatin1Char('0')),
             [flag](QByteArray& t, QByteArray&) {
                 t[good().headerLength + good().recordLength] = flag;
             },
             Discs, nullptr, true});
    }
    list.push_back({QStringLiteral("memo file cut inside its header"),
                    [](QByteArray&, QByteArray& m) { m.truncate(100); }, DiscsMemo});
    list.push_back({QStringLiteral("memo block size 0"),
                    [](QByteArray&, QByteArray& m) { qToLittleEndian<quint16>(0, m.data() + 20); },
                    QString(),
                    // dBase III leaves the field unset: 0 is read as 512.
                    [&g] { return g.rows; }});
    return list;
}

// A table damaged as told, in a folder of its own.
struct DamagedFolder
{
    QTemporaryDir dir;
    QByteArray table;
    QByteArray memo;

    explicit DamagedFolder(const Damage& damage)
    {
        table = good().table;
        memo = good().memo;
        damage.apply(table, memo);
        writeBytes(folderOf(dir) + Discs, table);
        writeBytes(folderOf(dir) + DiscsMemo, memo);
    }
    bool unchanged() const
    {
        return bytesOf(folderOf(dir) + Discs) == table &&
               bytesOf(folderOf(dir) + DiscsMemo) == memo;
    }
};

TEST(DamagedCatalogue, EachDamageIsRefusedByNameOrReadSanelyAndNoFileChanges)
{
    std::printf("%-46s | %s\n", "damage", "outcome");
    for (const Damage& damage : damages()) {
        SCOPED_TRACE(damage.name.toStdString());
        DamagedFolder folder(damage);
        Connection connection;
        connectTo(connection, folderOf(folder.dir));
        const QStringList read = readTable(connection, Discs);
        std::printf("%-46s | %s\n", qPrintable(damage.name),
                    qPrintable(read.first().startsWith(QStringLiteral("refused"))
                                   ? read.first()
                                   : QStringLiteral("opens, %1 rows").arg(read.size() - 1)));
        if (damage.readsAs) {
            EXPECT_EQ(read, damage.readsAs());
        } else {
            ASSERT_TRUE(read.first().startsWith(QStringLiteral("refused: ")))
                << read.join(u'\n').left(300).toStdString();
            EXPECT_TRUE(read.first().contains(damage.refusedNaming)) << read.first().toStdString();
        }
        EXPECT_TRUE(folder.unchanged()) << "reading changed a file";

        // A write to a refused table is refused the same way, and writes nothing.
        if (!damage.readsAs) {
            QStringList statements{
                QStringLiteral("update discs.dbf set COMM=:pc where NAM='Фильм'"),
                QStringLiteral("delete from discs.dbf where NAM='Фильм'")};
            if (!damage.insideRows)
                statements << QStringLiteral(
                    "insert into discs.dbf (NAM, COMM) values('Новый', :pc)");
            for (const QString& statement : statements) {
                SCOPED_TRACE(statement.toStdString());
                EXPECT_EQ(failureOf(connection, statement), StoreError::Kind::Damaged);
                EXPECT_TRUE(folder.unchanged()) << "a refused write changed a file";
            }
        }
    }
}

// Whole record-sized pieces after the stated count whose first is not a record
// (junk, or a tool's padding): the reader stops there, and so must the writer,
// or an insert writes behind the junk, sets the count over it and turns it
// into rows. (Found by the fuzzer; the writer once counted by the size alone.)
TEST(DamagedCatalogue, AnInsertAddsNoJunkAfterTheLastRecordAsRows)
{
    const GoodCatalogue& g = good();
    QTemporaryDir dir;
    QByteArray table = g.table;
    table.chop(1); // the end-of-file mark
    table += QByteArray(2 * g.recordLength, char(0xFF)) + '\x1A';
    writeBytes(folderOf(dir) + Discs, table);
    writeBytes(folderOf(dir) + DiscsMemo, g.memo);
    Connection connection;
    connectTo(connection, folderOf(dir));
    ASSERT_EQ(readTable(connection, Discs), g.rows);

    exec(connection, QStringLiteral("insert into discs.dbf (NAM) values('Новый')"));
    const QStringList rows = readTable(connection, Discs);
    ASSERT_EQ(rows.size(), g.rows.size() + 1) << rows.join(u'\n').left(400).toStdString();
    EXPECT_TRUE(rows.last().startsWith(QStringLiteral("Новый|")));
}

// A memo header whose next free block lies far past the end of the file is
// damage: believed, an insert with a comment writes there, on disk a sparse
// file of many gigabytes, in memory a failed allocation that ends the program.
// (Found by the fuzzer.)
TEST(DamagedCatalogue, AMemoHeaderPointingFarPastTheEndIsRefused)
{
    const GoodCatalogue& g = good();
    QTemporaryDir dir;
    QByteArray memo = g.memo;
    qToLittleEndian<quint32>(0x08000000u, memo.data()); // block 2^27: 64 GiB in
    writeBytes(folderOf(dir) + Discs, g.table);
    writeBytes(folderOf(dir) + DiscsMemo, memo);
    Connection connection;
    connectTo(connection, folderOf(dir));

    EXPECT_EQ(failureOf(connection,
                        QStringLiteral("insert into discs.dbf (NAM, COMM) values('Новый', :pc)")),
              StoreError::Kind::Damaged);
    EXPECT_EQ(bytesOf(folderOf(dir) + DiscsMemo), memo);
    EXPECT_EQ(readTable(connection, Discs), g.rows);
}

// A dBase IV entry whose 8-byte header is cut by the end of the memo file (the
// mark FF FF 08 00 is there, the length is not) is damage. Read as dBase III
// text instead, an insert grew the file behind it, the entry then read as
// dBase IV with a length past the end, and the table no longer opened: a write
// had left a table that fails to open (found by the fuzzer).
TEST(DamagedCatalogue, AMemoEntryCutInsideItsHeaderIsRefused)
{
    const GoodCatalogue& g = good();
    QTemporaryDir dir;
    const qint64 last = qint64(memoBlockOf(2)) * 512; // the long comment, the last entry
    const QByteArray memo = g.memo.left(last + 6);
    writeBytes(folderOf(dir) + Discs, g.table);
    writeBytes(folderOf(dir) + DiscsMemo, memo);
    Connection connection;
    connectTo(connection, folderOf(dir));
    const QStringList read = readTable(connection, Discs);
    ASSERT_TRUE(read.first().startsWith(QStringLiteral("refused: ")))
        << read.join(u'\n').left(300).toStdString();
    EXPECT_TRUE(read.first().contains(DiscsMemo));
    EXPECT_EQ(failureOf(connection,
                        QStringLiteral("insert into discs.dbf (NAM, COMM) values('Новый', :pc)")),
              StoreError::Kind::Damaged);
    EXPECT_EQ(bytesOf(folderOf(dir) + DiscsMemo), memo);
}

// A record that starts with neither a blank (a row) nor "*" (a deleted row)
// is not a record: a file of zeros with a sound header once listed millions
// of empty rows. The reader stops at the first one, so a sparse file that
// claims gigabytes is refused after reading a few megabytes of it.
TEST(DamagedCatalogue, ASparseFileClaimingGigabytesIsRefusedWithoutReadingThem)
{
    const GoodCatalogue& g = good();
    QTemporaryDir dir;
    const qint64 records = (qint64(3) << 30) / g.recordLength;
    QByteArray header = g.table.left(g.headerLength);
    qToLittleEndian<quint32>(quint32(records), header.data() + 4);
    {
        QFile file(folderOf(dir) + Discs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header);
        file.write(g.table.mid(g.headerLength, g.recordLength));                 // one sound record
        ASSERT_TRUE(file.resize(g.headerLength + records * g.recordLength + 1)); // sparse
    }
    writeBytes(folderOf(dir) + DiscsMemo, g.memo);

    auto files = std::make_shared<CountingFiles>(std::make_shared<RealFileSystem>());
    Connection connection(files);
    connectTo(connection, folderOf(dir));
    const QStringList read = readTable(connection, Discs);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first(),
              QStringLiteral("refused: Файл discs.dbf повреждён (запись 2): запись начинается "
                             "байтом 0x00, а не пробелом (запись есть) или «*» (запись удалена)."));
    EXPECT_LT(files->bytesRead, qint64(64) << 20);

    // Read for what is sound in it, the one whole record is all there is.
    files->bytesRead = 0;
    connection.setReadsSoundPartOfDamaged(true);
    const QStringList sound = readTable(connection, Discs);
    EXPECT_EQ(sound, (QStringList{g.rows[0], g.rows[1]}));
    EXPECT_LT(files->bytesRead, qint64(64) << 20);
}

// Another catalogue's memo file in place of the table's own: its header
// names that other table. Its entries read (what a reader can do with them),
// but no statement writes either file; with the right file back every
// statement works as before and no comment was lost.
TEST(DamagedCatalogue, AnotherTablesMemoFileIsNeverWrittenAndTheRightOneWorksAgain)
{
    const GoodCatalogue& g = good();
    QTemporaryDir other;
    {
        Connection connection;
        connectTo(connection, folderOf(other));
        makeCurrentCatalogue(connection);
        exec(connection, QStringLiteral("create table bigger.dbf (NAM char(100), COMM memo)"));
        for (int i = 0; i < 20; ++i)
            exec(connection, QStringLiteral("insert into bigger.dbf (NAM, COMM) values('%1', "
                                            "'чужой комментарий %1')")
                                 .arg(i));
    }
    QTemporaryDir dir;
    const QByteArray foreign = bytesOf(folderOf(other) + QStringLiteral("bigger.dbt"));
    writeBytes(folderOf(dir) + Discs, g.table);
    writeBytes(folderOf(dir) + DiscsMemo, foreign);
    Connection connection;
    connectTo(connection, folderOf(dir));
    EXPECT_EQ(readTable(connection, Discs).size(), g.rows.size());

    for (const QString& statement :
         {QStringLiteral("update discs.dbf set COMM=:pc where NAM='Фильм'"),
          QStringLiteral("update discs.dbf set TYP='CD' where NAM='Фильм'"),
          QStringLiteral("delete from discs.dbf where NAM='Фильм'"),
          QStringLiteral("insert into discs.dbf (NAM, COMM) values('Новый', :pc)")}) {
        SCOPED_TRACE(statement.toStdString());
        Query query(connection);
        query.addLine(statement);
        query.addParameter(QStringLiteral("pc"), QStringLiteral("новый"));
        try {
            query.execute();
            ADD_FAILURE() << "the write went ahead";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::Damaged);
            EXPECT_EQ(error.text(),
                      QStringLiteral("Файл discs.dbt повреждён (смещение 8): это файл "
                                     "комментариев таблицы «BIGGER», а не таблицы discs.dbf: "
                                     "комментарии в нём не изменяются."));
        }
        EXPECT_EQ(bytesOf(folderOf(dir) + Discs), g.table);
        EXPECT_EQ(bytesOf(folderOf(dir) + DiscsMemo), foreign);
    }

    writeBytes(folderOf(dir) + DiscsMemo, g.memo);
    EXPECT_EQ(readTable(connection, Discs), g.rows);
    exec(connection, QStringLiteral("update discs.dbf set TYP='CD' where NAM='Фильм'"));
    exec(connection, QStringLiteral("insert into discs.dbf (NAM, COMM) values('Новый', :pc)"));
    const QStringList rows = readTable(connection, Discs);
    ASSERT_EQ(rows.size(), g.rows.size() + 1);
    EXPECT_EQ(rows[1], g.rows[1]);
    EXPECT_EQ(rows[3], g.rows[3]);
    EXPECT_EQ(rows.last(), QStringLiteral("Новый|||||||первая строка\nвторая строка"));
}

// A catalogue renamed outside Korvel (or saved under another name by an older
// Korvel) keeps its old name in the memo file's header. The file is its own
// all the same: every record points at an entry of it and nothing follows the
// last of them. It takes changes, and the first comment written puts the
// table's own name in the header.
TEST(DamagedCatalogue, ARenamedCatalogueKeepsItsMemoFileWritable)
{
    QTemporaryDir old;
    QStringList rows;
    {
        Connection connection;
        connectTo(connection, folderOf(old));
        makeCurrentCatalogue(connection);
        // A comment changed leaves its old entry behind, unpointed.
        exec(connection, QStringLiteral("update discs.dbf set COMM='другой' where NAM='Альбом'"));
        rows = readTable(connection, Discs);
    }
    const QByteArray memo = bytesOf(folderOf(old) + DiscsMemo);
    ASSERT_EQ(memo.mid(8, 6), QByteArray("DISCS\0", 6));
    QTemporaryDir dir;
    const QString table = QStringLiteral("renamed.dbf");
    writeBytes(folderOf(dir) + table, bytesOf(folderOf(old) + Discs));
    writeBytes(folderOf(dir) + QStringLiteral("renamed.dbt"), memo);

    Connection connection;
    connectTo(connection, folderOf(dir));
    EXPECT_EQ(readTable(connection, table), rows);
    exec(connection, QStringLiteral("update renamed.dbf set TYP='CD' where NAM='Фильм'"));
    EXPECT_EQ(bytesOf(folderOf(dir) + QStringLiteral("renamed.dbt")), memo);
    exec(connection, QStringLiteral("insert into renamed.dbf (NAM, COMM) values('Новый', :pc)"));
    exec(connection, QStringLiteral("update renamed.dbf set COMM='ещё' where NAM='Альбом'"));

    const QByteArray written = bytesOf(folderOf(dir) + QStringLiteral("renamed.dbt"));
    EXPECT_EQ(written.mid(8, 8), QByteArray("RENAMED\0", 8));
    const QStringList now = readTable(connection, table);
    ASSERT_EQ(now.size(), rows.size() + 1);
    EXPECT_TRUE(now[1].startsWith(QStringLiteral("Альбом|CD|"))) << now[1].toStdString();
    EXPECT_TRUE(now[1].endsWith(QStringLiteral("|ещё"))) << now[1].toStdString();
    EXPECT_EQ(now.last(), QStringLiteral("Новый|||||||первая строка\nвторая строка"));
    for (int r = 2; r < rows.size(); ++r) {
        if (!rows[r].startsWith(QStringLiteral("Фильм|"))) {
            EXPECT_EQ(now[r], rows[r]);
        }
    }
}

// The same memo file with one entry more than the table points to, the last:
// as another table's file it is read but never written.
TEST(DamagedCatalogue, ARenamedMemoFileWithEntriesPastTheTablesIsNotWritten)
{
    QTemporaryDir old;
    {
        Connection connection;
        connectTo(connection, folderOf(old));
        makeCurrentCatalogue(connection);
    }
    const QByteArray table = bytesOf(folderOf(old) + Discs);
    QByteArray memo = bytesOf(folderOf(old) + DiscsMemo);
    // One entry appended past every pointer, as a longer table's file has.
    const quint32 next = qFromLittleEndian<quint32>(memo.constData());
    memo.resize(qsizetype(next) * 512);
    QByteArray entry("\xFF\xFF\x08\x00", 4);
    entry += QByteArray(4, '\0');
    qToLittleEndian<quint32>(8 + 5, entry.data() + 4);
    entry += "other\x1F";
    entry.resize(512, '\0');
    memo += entry;
    qToLittleEndian<quint32>(next + 1, memo.data());
    QTemporaryDir dir;
    writeBytes(folderOf(dir) + QStringLiteral("renamed.dbf"), table);
    writeBytes(folderOf(dir) + QStringLiteral("renamed.dbt"), memo);

    Connection connection;
    connectTo(connection, folderOf(dir));
    EXPECT_EQ(readTable(connection, QStringLiteral("renamed.dbf")), good().rows);
    try {
        exec(connection,
             QStringLiteral("insert into renamed.dbf (NAM, COMM) values('Новый', :pc)"));
        ADD_FAILURE() << "the write went ahead";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.text(),
                  QStringLiteral("Файл renamed.dbt повреждён (смещение 8): это файл комментариев "
                                 "таблицы «DISCS», а не таблицы renamed.dbf: комментарии в нём не "
                                 "изменяются."));
    }
    EXPECT_EQ(bytesOf(folderOf(dir) + QStringLiteral("renamed.dbf")), table);
    EXPECT_EQ(bytesOf(folderOf(dir) + QStringLiteral("renamed.dbt")), memo);
}

} // namespace
} // namespace korvel
