// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of hundreds of thousands of records, on real files: large enough that
// reading, filtering, ordering and finding distinct values are shared among
// threads. Every result must be the one a single pass in file order gives,
// and a record that is not one must stop the read where it stands.

#include "store/CatalogueFixture.h"
#include "store/engine/ColumnValues.h"
#include "store/engine/Pieces.h"
#include "store/engine/Query.h"
#include "store/engine/ResultSet.h"
#include "store/engine/ShortDate.h"
#include "store/engine/TableData.h"
#include "store/engine/TableLock.h"
#include "store/engine/TableSnapshots.h"
#include "store/engine/TextCodec.h"

#include <QtEndian>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace korvel {
namespace {

using namespace fixture;

constexpr int Records = 200000; // several pieces of every pass, even on two processors
constexpr int Titles = 50021;   // titles repeat, in no order of the file's

// The title, owner and date the test writes into record r.
int titleOf(int r)
{
    return int((qint64(r) * 7919) % Titles);
}
QString titleText(int k)
{
    return QStringLiteral("Диск %1").arg(k, 6, 10, QLatin1Char('0'));
}
QString ownerOf(int r)
{
    return r % 7 == 3 ? QStringLiteral("Борис") : QStringLiteral("Анна");
}
bool deleted(int r)
{
    return r % 101 == 50;
}

class LargeTable : public ::testing::Test
{
protected:
    // t.dbf with Records records made byte by byte after a first one written
    // by the engine, whose header and record layout they copy; the memo
    // pointers are blank but for rows the engine writes with a comment.
    void SetUp() override
    {
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        folder_ = folderOf(dir_);
        connectTo(connection_, folder_);
        exec(connection_, QStringLiteral("create table t.dbf (NAM char(20), OWN char(10), "
                                         "DAT date, COMM memo)"));
        exec(connection_, QStringLiteral("insert into t.dbf (nam, own, dat, comm) values "
                                         "('%1', '%2', '01.02.2024', 'первый')")
                              .arg(titleText(titleOf(0)), ownerOf(0)));
        path_ = folder_ + QStringLiteral("t.dbf");
        QByteArray file = bytesOf(path_);
        headerLength_ = qFromLittleEndian<quint16>(file.constData() + 8);
        recordLength_ = qFromLittleEndian<quint16>(file.constData() + 10);
        const QByteArray first = file.mid(headerLength_, recordLength_);
        QByteArray records = first;
        records.reserve(qsizetype(Records) * recordLength_);
        const TextCodec& codec = TextCodec::cp1251();
        for (int r = 1; r < Records; ++r) {
            QByteArray record(recordLength_, ' ');
            record[0] = deleted(r) ? '*' : ' ';
            const QByteArray title = codec.encode(titleText(titleOf(r))).bytes;
            const QByteArray owner = codec.encode(ownerOf(r)).bytes;
            record.replace(1, title.size(), title);
            record.replace(21, owner.size(), owner);
            record.replace(31, 8, QByteArray::number(20000101 + r % 28));
            records += record;
        }
        file = file.left(headerLength_) + records + '\x1A';
        qToLittleEndian<quint32>(quint32(Records), file.data() + 4);
        writeBytes(path_, file);
        // A last row with a comment, as the engine appends it.
        exec(connection_, QStringLiteral("insert into t.dbf (nam, own, comm) values "
                                         "('%1', '%2', 'последний')")
                              .arg(titleText(titleOf(Records)), ownerOf(Records)));
    }
    void TearDown() override { ShortDate::setFormatForTesting({}); }

    // One column of a statement's rows, read as korvel-sql reads them: by a
    // connection of its own, from the files.
    QStringList column(const QString& statement, int field)
    {
        Connection fresh;
        connectTo(fresh, folder_);
        fresh.setKeepsTableVersions(false);
        Query query(fresh);
        query.addLine(statement);
        query.open();
        QStringList values;
        for (int r = 0; r < query.rowCount(); ++r)
            values << query.value(r, field);
        return values;
    }

    qint64 flagOffset(int record) const { return headerLength_ + qint64(record) * recordLength_; }

    QTemporaryDir dir_;
    QString folder_;
    QString path_;
    Connection connection_;
    int headerLength_ = 0;
    int recordLength_ = 0;
};

// What one pass in file order gives: the live records, each with its title
// number, the last one being the engine's own row.
std::vector<std::pair<int, int>> liveTitles()
{
    std::vector<std::pair<int, int>> live; // record, title number
    for (int r = 0; r <= Records; ++r) {
        if (r == 0 || r == Records || !deleted(r))
            live.emplace_back(r, titleOf(r));
    }
    return live;
}

TEST_F(LargeTable, FilterOrderAndDistinctGiveWhatOnePassInFileOrderGives)
{
    const auto live = liveTitles();

    // The filter keeps file order.
    QStringList borisTitles;
    for (const auto& [r, k] : live) {
        if (ownerOf(r) == QStringLiteral("Борис"))
            borisTitles << titleText(k);
    }
    EXPECT_EQ(column(QStringLiteral("select * from t.dbf where own='Борис'"), 0), borisTitles);

    // Equal titles keep file order; the titles' digits order them.
    std::vector<std::pair<int, int>> byTitle = live;
    std::stable_sort(byTitle.begin(), byTitle.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    QStringList ordered;
    QStringList orderedOwners;
    for (const auto& [r, k] : byTitle) {
        ordered << titleText(k);
        orderedOwners << ownerOf(r);
    }
    EXPECT_EQ(column(QStringLiteral("select * from t.dbf order by nam"), 0), ordered);
    EXPECT_EQ(column(QStringLiteral("select * from t.dbf order by nam"), 1), orderedOwners);

    // Distinct titles: each once, in their order.
    std::map<int, bool> seen;
    for (const auto& [r, k] : live)
        seen[k] = true;
    QStringList distinct;
    for (const auto& [k, unused] : seen)
        distinct << titleText(k);
    EXPECT_EQ(column(QStringLiteral("select distinct nam from t.dbf"), 0), distinct);

    // Both comments are read, from the first piece and the last.
    const QStringList comments = column(QStringLiteral("select * from t.dbf"), 3);
    ASSERT_EQ(comments.size(), qsizetype(live.size()));
    EXPECT_EQ(comments.front(), QStringLiteral("первый"));
    EXPECT_EQ(comments.back(), QStringLiteral("последний"));
}

TEST_F(LargeTable, DistinctValuesAreNumberedAndFirstMetAsInOnePass)
{
    // The mapped files, under the lock korvel-sql holds.
    Connection fresh;
    connectTo(fresh, folder_);
    TableSnapshots snapshots(fresh.files());
    snapshots.setKeepsVersions(false);
    const auto table = snapshots.current(
        path_, std::make_shared<TableLock>(fresh.files(), path_, LockMode::Shared));
    const std::vector<std::uint32_t>& records = table->liveRecords();
    // Titles (many values: shared by value), owners (two: by piece of
    // records) and dates.
    for (const int field : {0, 1, 2}) {
        SCOPED_TRACE("field " + std::to_string(field));
        const ColumnValues values = distinctValues(*table, records, field, true);
        std::map<QByteArray, std::uint32_t> numberOf;
        std::vector<std::uint32_t> first;
        ASSERT_EQ(values.valueOf.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            const QByteArray bytes = table->trimmed(records[i], field).toByteArray();
            const auto [at, added] = numberOf.emplace(bytes, std::uint32_t(first.size()));
            if (added)
                first.push_back(records[i]);
            ASSERT_EQ(values.valueOf[i], at->second) << "record " << records[i];
        }
        ASSERT_EQ(values.values.size(), first.size());
        EXPECT_EQ(values.first, first);
        for (size_t v = 0; v < first.size(); ++v)
            EXPECT_EQ(values.values[v], table->trimmed(first[v], field));
        // Without the numbers of the records, the same values.
        const ColumnValues bare = distinctValues(*table, records, field, false);
        EXPECT_TRUE(bare.valueOf.empty());
        EXPECT_EQ(bare.first, first);
    }
}

TEST_F(LargeTable, EveryRecordHasItsOwnDayNumber)
{
    Connection fresh;
    connectTo(fresh, folder_);
    TableSnapshots snapshots(fresh.files());
    const auto table = snapshots.current(path_);
    const auto days = columnDays(table, 2);
    ASSERT_EQ(days->size(), size_t(table->recordCount()));
    int empty = 0;
    for (const std::uint32_t r : table->liveRecords()) {
        const auto day = table->day(r, 2);
        ASSERT_EQ((*days)[r], day ? std::int32_t(*day) : NoDay) << "record " << r;
        empty += day ? 0 : 1;
    }
    EXPECT_EQ(empty, 1); // the engine's last row has no date
    EXPECT_EQ((*days)[0], std::int32_t(QDate(2024, 2, 1).toJulianDay()));
}

// A record that starts with neither a blank nor «*», in whichever piece of the
// read it stands: within the stated count it is damage named by its number;
// past the count, the read ends there and nothing is said.
struct StrayCase
{
    int record;
    bool pastCount;
};

class StrayRecord : public LargeTable, public ::testing::WithParamInterface<StrayCase>
{
};

TEST_P(StrayRecord, StopsTheReadWhereItStands)
{
    const StrayCase c = GetParam();
    QByteArray file = bytesOf(path_);
    if (c.pastCount)
        qToLittleEndian<quint32>(quint32(Records - 5), file.data() + 4);
    file[flagOffset(c.record)] = 'X';
    writeBytes(path_, file);
    if (c.pastCount) {
        int before = 0;
        for (const auto& [r, k] : liveTitles())
            before += r < c.record ? 1 : 0;
        EXPECT_EQ(column(QStringLiteral("select * from t.dbf"), 0).size(), before);
        return;
    }
    try {
        column(QStringLiteral("select * from t.dbf"), 0);
        FAIL() << "the damaged table was read";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Damaged);
        EXPECT_TRUE(error.text().contains(QStringLiteral("(запись %1)").arg(c.record + 1)))
            << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(QStringLiteral("0x58"))) << error.text().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EachPiece, StrayRecord,
                         ::testing::Values(StrayCase{1, false}, StrayCase{Records / 3, false},
                                           StrayCase{Records * 2 / 3 + 1, false},
                                           StrayCase{Records, false},
                                           StrayCase{Records - 3, true}));

// Quick search folds the first bytes of every title on several threads: a
// title in any part of the table is found, its letter case and «ё» aside.
TEST_F(LargeTable, QuickSearchFindsATitleInEveryPartOfTheTable)
{
    const auto special = [](int r) {
        return QStringLiteral("Особый Ёж %1").arg(r, 6, 10, QLatin1Char('0'));
    };
    std::vector<int> marked;
    QByteArray file = bytesOf(path_);
    for (int r = 1000; r < Records; r += 997) {
        if (deleted(r))
            continue;
        QByteArray title = TextCodec::cp1251().encode(special(r)).bytes;
        title.append(QByteArray(20 - title.size(), ' '));
        file.replace(flagOffset(r) + 1, 20, title);
        marked.push_back(r);
    }
    writeBytes(path_, file);

    Connection fresh;
    connectTo(fresh, folder_);
    Query query(fresh);
    query.addLine(QStringLiteral("select * from t.dbf"));
    query.open();
    const auto live = liveTitles();
    std::map<int, int> rowOf;
    for (size_t row = 0; row < live.size(); ++row)
        rowOf[live[row].first] = int(row);
    for (const int r : marked) {
        const QString typed = special(r).toLower().replace(u'ё', u'е');
        ASSERT_EQ(query.result()->findPrefix(0, typed), rowOf[r]) << typed.toStdString();
    }
    EXPECT_EQ(query.result()->findPrefix(0, QStringLiteral("особый еж 2")), -1);
}

// Comment pointers that lead nowhere, in two pieces of the table: the one met
// first in record order is the damage told, whether the read stops at it or
// keeps what is sound; both comments are dropped and every other is kept.
TEST_F(LargeTable, WrongCommentPointersAreMetInRecordOrder)
{
    constexpr int Earlier = Records / 4 + 7;
    constexpr int Later = Records * 3 / 4 + 1;
    ASSERT_FALSE(deleted(Earlier) || deleted(Later));
    constexpr int CommentOffset = 1 + 20 + 10 + 8; // after the flag, NAM, OWN and DAT
    QByteArray file = bytesOf(path_);
    // Every third record shares the first one's comment, so that the
    // pointers fill every piece of the check.
    const QByteArray firstComment = file.mid(flagOffset(0) + CommentOffset, 10);
    for (int r = 3; r < Records; r += 3)
        file.replace(flagOffset(r) + CommentOffset, 10, firstComment);
    file.replace(flagOffset(Later) + CommentOffset, 10, "     12ab!");
    file.replace(flagOffset(Earlier) + CommentOffset, 10, "  99999999");
    writeBytes(path_, file);

    try {
        column(QStringLiteral("select * from t.dbf"), 0);
        FAIL() << "the damaged table was read";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Damaged);
        EXPECT_TRUE(error.text().contains(QStringLiteral("(запись %1 таблицы").arg(Earlier + 1)))
            << error.text().toStdString();
    }

    Connection sound;
    connectTo(sound, folder_);
    sound.setKeepsTableVersions(false);
    sound.setReadsSoundPartOfDamaged(true);
    {
        // The mapped version holds its lock while the query lives.
        Query query(sound);
        query.addLine(QStringLiteral("select * from t.dbf"));
        query.open();
        const auto live = liveTitles();
        ASSERT_EQ(query.rowCount(), int(live.size()));
        int dropped = 0;
        for (int row = 0; row < query.rowCount(); ++row) {
            const int r = live[size_t(row)].first;
            if (r == Earlier || r == Later) {
                EXPECT_EQ(query.value(row, 3), QString()) << "record " << r;
                ++dropped;
            } else if (r % 3 == 0 && r > 0 && r < Records) {
                ASSERT_EQ(query.value(row, 3), QStringLiteral("первый")) << "record " << r;
            }
        }
        EXPECT_EQ(dropped, 2);
        EXPECT_EQ(query.value(0, 3), QStringLiteral("первый"));
        EXPECT_EQ(query.value(query.rowCount() - 1, 3), QStringLiteral("последний"));
    }
    try {
        exec(sound, QStringLiteral("update t.dbf set own='Вера' where nam='нет такого'"));
        FAIL() << "a write to the damaged table was let through";
    } catch (const StoreError& error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("(запись %1 таблицы").arg(Earlier + 1)))
            << error.text().toStdString();
    }
}

TEST(Pieces, EveryItemIsWorkedOnceAndTheFirstFailureIsThrownAgain)
{
    for (const size_t count : {size_t(0), size_t(1), size_t(7), size_t(1000), size_t(100003)}) {
        for (const size_t pieceCount : {size_t(1), size_t(2), size_t(3), size_t(8)}) {
            SCOPED_TRACE(std::to_string(count) + " in " + std::to_string(pieceCount));
            std::vector<std::atomic<int>> worked(count);
            std::vector<std::pair<size_t, size_t>> ranges(pieceCount);
            pieces::run(count, pieceCount, [&](size_t piece, size_t first, size_t last) {
                ranges[piece] = {first, last};
                for (size_t i = first; i < last; ++i)
                    ++worked[i];
            });
            for (size_t i = 0; i < count; ++i)
                ASSERT_EQ(worked[i].load(), 1) << "item " << i;
            // Consecutive, in piece order, none more than one larger than another.
            size_t next = 0;
            for (const auto& [first, last] : ranges) {
                EXPECT_EQ(first, next);
                EXPECT_LE(last - first, count / pieceCount + 1);
                next = last;
            }
            EXPECT_EQ(next, count);
        }
    }
    try {
        pieces::run(100, 4, [](size_t piece, size_t, size_t) {
            if (piece >= 2)
                throw std::runtime_error("piece " + std::to_string(piece));
        });
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "piece 2");
    }
    EXPECT_EQ(pieces::countFor(10, 32768), size_t(1));
    EXPECT_LE(pieces::countFor(size_t(1) << 30, 1), size_t(pieces::threads()));
    EXPECT_LE(pieces::countFor(size_t(1) << 30, 1, 2), size_t(2));
}

} // namespace
} // namespace korvel
