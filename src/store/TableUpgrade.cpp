// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TableUpgrade.h"

#include <QDir>

#include "store/CatalogueFileNames.h"
#include "store/CatalogueSchema.h"
#include "store/QueryStatement.h"
#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/MemoFile.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TableFiles.h"
#include "store/engine/TableLock.h"
#include "store/engine/TableSnapshots.h"
#include "store/engine/TableWriter.h"
#include "store/engine/TextCodec.h"

#include <cstring>
#include <optional>

namespace korvel::table_upgrade {
namespace {

const QString BackupMark = QStringLiteral("~");

int liveRows(Query& query, const QString& table)
{
    openStatement(query, QStringLiteral("select * from ") + table);
    const int rows = query.rowCount();
    query.close();
    return rows;
}

// The language driver byte that names codec, for writing rows in it.
std::uint8_t languageDriverOf(const TextCodec& codec)
{
    if (&codec == &TextCodec::cp866())
        return dbf::LdidCp866Vfp;
    if (&codec == &TextCodec::cp1252())
        return dbf::LdidCp1252;
    if (&codec == &TextCodec::cp437())
        return dbf::LdidCp437;
    if (&codec == &TextCodec::cp850())
        return dbf::LdidCp850;
    return dbf::LdidCp1251;
}

void setLanguageDriver(FileSystem& files, const QString& path, std::uint8_t ldid)
{
    files.write(path, dbf::LanguageDriverOffset, QByteArray(1, char(ldid)));
    files.sync(path);
}

void removeIfThere(FileSystem& files, const QString& path)
{
    if (files.exists(path))
        files.remove(path);
}

// The table whose memo file is memoName: a file of the same base name that is
// neither a memo nor a backup, a .dbf one preferred.
QString tableOfMemo(const FileSystem& files, const QString& folder, const QString& memoName)
{
    QString found;
    for (const QString& name : files.fileNames(folder)) {
        if (name.endsWith(BackupMark) || name.endsWith(QLatin1String(".dbt"), Qt::CaseInsensitive))
            continue;
        if (catalogue_names::memoNameFor(name).compare(memoName, Qt::CaseInsensitive) != 0)
            continue;
        if (found.isEmpty() || name.endsWith(QLatin1String(".dbf"), Qt::CaseInsensitive))
            found = name;
    }
    return found;
}

void removeTemporaryTable(FileSystem& files, const QString& folder)
{
    removeIfThere(files, folder + TempTable);
    const QString memo = catalogue_names::existingMemo(files, folder, TempTable);
    if (!memo.isEmpty())
        files.remove(folder + memo);
}

// Returns false when a temporary table may still be the only copy of rows.
bool settleInterruptedSwap(FileSystem& files, const QString& folder)
{
    bool settled = true;
    for (const QString& backup : files.fileNames(folder)) {
        if (!backup.endsWith(QLatin1String(".dbt") + BackupMark, Qt::CaseInsensitive))
            continue;
        const QString memoName = backup.chopped(BackupMark.size());
        const bool newTable = files.exists(folder + TempTable);
        const bool newMemo = !catalogue_names::existingMemo(files, folder, TempTable).isEmpty();
        if (!newTable) {
            // The new table had taken the old one's place: the backup is spent.
            files.remove(folder + backup);
        } else if (newMemo) {
            // Stopped before the new memo moved in: put the old memo back.
            files.rename(folder + backup, folder + memoName);
        } else {
            // The new memo is in place, the new table not yet: finish the swap.
            const QString table = tableOfMemo(files, folder, memoName);
            if (table.isEmpty()) {
                settled = false;
                continue;
            }
            files.rename(folder + TempTable, folder + table);
            files.remove(folder + backup);
        }
    }
    return settled;
}

void recoverIn(FileSystem& files, const QString& folder)
{
    if (settleInterruptedSwap(files, folder))
        removeTemporaryTable(files, folder);
}

// Puts the built tmprry pair in the place of table; see the header for the order.
void swapIn(FileSystem& files, const QString& folder, const QString& table)
{
    const auto lock = files.lock(folder + table, LockMode::Exclusive);
    const QString oldMemo = catalogue_names::existingMemo(files, folder, table);
    const QString newMemo = catalogue_names::memoNameFor(table);
    const QString builtMemo = catalogue_names::existingMemo(files, folder, TempTable);
    if (builtMemo.isEmpty())
        throw StoreError(
            StoreError::Kind::InputOutput,
            QStringLiteral("Файл %1: не создан файл комментариев временной таблицы").arg(TempTable),
            StoreError::About::MemoFile);
    bool oldMoved = false;
    bool newMoved = false;
    try {
        if (!oldMemo.isEmpty()) {
            files.rename(folder + oldMemo, folder + oldMemo + BackupMark);
            oldMoved = true;
        }
        files.rename(folder + builtMemo, folder + newMemo);
        newMoved = true;
        files.rename(folder + TempTable, folder + table);
    } catch (...) {
        try {
            if (newMoved)
                files.remove(folder + newMemo);
            if (oldMoved)
                files.rename(folder + oldMemo + BackupMark, folder + oldMemo);
        } catch (...) {
            // The next rebuild settles what is left from the backup's name.
        }
        throw;
    }
    if (oldMoved) {
        try {
            files.remove(folder + oldMemo + BackupMark);
        } catch (const StoreError&) {
            // Harmless: the next rebuild removes a spent backup.
        }
    }
}

// True when a rebuild would change the table: another layout (a missing COMM
// column, other types or lengths, another version byte), rows marked deleted,
// a record count the header does not state, or no memo file yet.
bool rebuildChangesSomething(const TableData& table, const PackRule& rule)
{
    const DbfHeader& header = table.header();
    if (header.version != dbf::VersionDbase4Memo ||
        header.fields.size() != schema::TableColumns.size())
        return true;
    for (size_t i = 0; i < header.fields.size(); ++i) {
        const DbfField& field = header.fields[i];
        const schema::TableColumn& column = schema::TableColumns[i];
        if (field.name.compare(QLatin1String(column.name), Qt::CaseInsensitive) != 0)
            return true;
        switch (column.type) {
        case schema::ColumnType::Char:
            if (field.type != dbf::TypeChar || field.length != column.length)
                return true;
            break;
        case schema::ColumnType::Date:
            if (field.type != dbf::TypeDate)
                return true;
            break;
        case schema::ColumnType::Memo:
            if (field.type != dbf::TypeMemo)
                return true;
            break;
        }
    }
    return table.memoPath().isEmpty() || header.storedCount != table.recordCount() ||
           rule.due(table.recordCount(), table.recordCount() - qint64(table.liveRecords().size()),
                    header.recordLength);
}

// Why the files replaced by a rebuild are kept.
kept_copies::Reason reasonFor(const TableData& table, const PackRule& rule)
{
    const std::uint8_t version = table.header().version;
    if (version == dbf::VersionDbase3 || version == dbf::VersionDbase3Memo)
        return kept_copies::Reason::Conversion;
    const qint64 deleted = table.recordCount() - qint64(table.liveRecords().size());
    if (rule.due(table.recordCount(), deleted, table.header().recordLength))
        return kept_copies::Reason::Pack;
    return kept_copies::Reason::Upgrade;
}

QString readOnlyNote(const QString& table, const QString& cause)
{
    return QStringLiteral("База данных %1 открыта только для чтения: изменения в ней сохранить "
                          "не удастся.\r%2")
        .arg(table, cause);
}

QString damagedNote(const QString& table, const QString& damage)
{
    return QStringLiteral("%1\rБаза данных %2 открыта только для чтения: показано то, что в ней "
                          "цело, а изменения не записываются, и сами файлы остаются как есть. "
                          "Чтобы работать дальше, сохраните базу данных под другим именем "
                          "(«Сохранить как»): копия будет записана целой.")
        .arg(damage, table);
}

// Why the table or its memo file cannot be written, "" when both can: a lock
// to write opens the file for writing and changes nothing. A lock another
// program holds is rethrown when the rebuild must run.
std::optional<StoreError> writeRefusal(FileSystem& files, const TableData& table, bool rebuilding)
{
    try {
        const auto tableLock = files.lock(table.path(), LockMode::Exclusive);
        if (!table.memoPath().isEmpty())
            files.lock(table.memoPath(), LockMode::Exclusive);
    } catch (const StoreError& error) {
        if (error.kind() == StoreError::Kind::Permission)
            return error;
        if (rebuilding)
            throw;
    }
    return std::nullopt;
}

// Copies the live rows of old into the empty table at path in batches, so the
// new file is written as it is built and the rows are held once, in old's
// snapshot. A column of the same name, type and length is copied byte for byte
// (the code page is the same); a char column of another length takes the text
// padded or, when it does not fit, refuses it; comments are placed anew in the
// new memo file.
void copyRows(FileSystem& files, const TableData& old, const QString& path, QDate today)
{
    TableWriter writer(files, path, today);
    const DbfHeader& to = writer.header();
    const DbfHeader& from = old.header();
    struct Plan
    {
        int target;
        int source; // -1: the old table lacks it, left empty
        bool raw;   // byte for byte
    };
    std::vector<Plan> plan;
    for (int t = 0; t < int(to.fields.size()); ++t) {
        const DbfField& field = to.fields[size_t(t)];
        const int s = from.fieldIndex(field.name);
        const bool raw = s >= 0 && field.type != dbf::TypeMemo &&
                         from.fields[size_t(s)].type == field.type &&
                         from.fields[size_t(s)].length == field.length;
        plan.push_back({t, s, raw});
    }
    constexpr size_t Batch = 4096;
    std::vector<TableWriter::Row> rows;
    rows.reserve(Batch);
    for (const std::uint32_t record : old.liveRecords()) {
        TableWriter::Row row = writer.blankRow();
        const char* bytes = old.record(record); // field offsets count the deletion flag
        for (const Plan& p : plan) {
            if (p.source < 0)
                continue;
            const DbfField& source = from.fields[size_t(p.source)];
            if (p.raw) {
                std::memcpy(row.record.data() + to.fields[size_t(p.target)].offset,
                            bytes + source.offset, size_t(source.length));
            } else {
                writer.set(row, p.target, old.value(record, p.source));
            }
        }
        rows.push_back(std::move(row));
        if (rows.size() == Batch) {
            writer.append(rows);
            rows.clear();
        }
    }
    writer.append(rows);
}

// The table as the connection keeps it, read under a shared lock: the
// statements that follow the upgrade take this version again instead of
// reading the whole table anew.
std::shared_ptr<const TableData> keptVersion(Connection& connection, const QString& path)
{
    const TableLock lock(connection.files(), path, LockMode::Shared);
    return connection.snapshots().current(path);
}

// Builds the rows of old as TempTable in folder (the folder of query's
// connection), its memo file named for table, the name it will take.
void build(Query& query, FileSystem& files, const TableData* old, const QString& folder,
           const QString& table)
{
    const std::uint8_t oldDriver = old->header().languageDriver;
    // A table without a driver byte the engine knows is read by what its bytes
    // look like; its rows are copied in that code page and the byte is put back.
    const std::uint8_t writeDriver =
        TextCodec::forLanguageDriver(oldDriver) ? oldDriver : languageDriverOf(old->codec());

    executeStatement(query, {QStringLiteral("create table ") + TempTable, schema::createColumns()});
    setLanguageDriver(files, folder + TempTable, writeDriver);
    copyRows(files, *old, folder + TempTable, query.connection().today());
    if (writeDriver != oldDriver)
        setLanguageDriver(files, folder + TempTable, oldDriver);
    // The memo file is made for the temporary table; it is put in place for table.
    const QString builtMemo = catalogue_names::existingMemo(files, folder, TempTable);
    if (!builtMemo.isEmpty())
        MemoFile::nameTable(files, folder + builtMemo, folder + table);

    const qint64 expected = qint64(old->liveRecords().size());
    const int copied = liveRows(query, TempTable);
    if (copied != expected)
        throw StoreError(StoreError::Kind::InputOutput,
                         QStringLiteral("Файл %1: во временную таблицу перенесено %2 строк из %3")
                             .arg(table)
                             .arg(copied)
                             .arg(expected));
}

} // namespace

void writeSoundCopy(const Connection& shared, const TableData& table, const QString& toFolder,
                    const QString& toTable)
{
    Connection target(shared.sharedFiles());
    target.setFolder(toFolder);
    target.connect();
    FileSystem& files = target.files();
    Query query(target);
    try {
        recoverIn(files, toFolder);
        build(query, files, &table, toFolder, toTable);
        query.close();
        TableFiles(files).rename(toFolder + TempTable, toFolder + toTable);
    } catch (...) {
        query.close();
        try {
            removeTemporaryTable(files, toFolder);
        } catch (...) {
            // Left for the next rebuild in that folder, which clears tmprry files away.
        }
        throw;
    }
}

void recover(Query& query)
{
    Connection& connection = query.connection();
    if (!connection.connected())
        connection.connect();
    recoverIn(connection.files(), connection.folder());
}

Outcome run(Query& query, const QString& table, const kept_copies::Place& place,
            const QDateTime& now, const PackRule& rule)
{
    Connection& connection = query.connection();
    if (!connection.connected())
        connection.connect();
    FileSystem& files = connection.files();
    const QString folder = connection.folder();

    // The rebuild clears tmprry files away first, so a catalogue of that name
    // (or one whose memo file is tmprry.dbt) would be deleted as a leftover.
    if (catalogue_names::memoNameFor(table).compare(TempMemo, Qt::CaseInsensitive) == 0)
        throw StoreError(
            StoreError::Kind::Refused,
            QStringLiteral("Файл %1: это имя занято временной таблицей перестройки, таблица "
                           "не перестроена. Сохраните базу данных под другим именем.")
                .arg(table));

    query.close();
    try {
        recoverIn(files, folder);
    } catch (const StoreError& error) {
        // Leftovers in a folder that refuses changes stay; the table is judged as it is.
        if (error.kind() != StoreError::Kind::Permission)
            throw;
    }

    // The lock is released before the write checks below, which try the
    // table's write lock.
    const auto old = keptVersion(connection, folder + table);
    if (old->damage())
        return {Outcome::Kind::Damaged, damagedNote(table, old->damage()->text()),
                old->damage()->aboutMemoFile()};
    {
        if (!old->missingMemo().isEmpty()) {
            const QString memo = QDir::toNativeSeparators(old->missingMemo());
            return {Outcome::Kind::MissingMemo,
                    QStringLiteral("Не найден файл комментариев %1.\rКомментарии показаны "
                                   "пустыми; таблица %2 не перестроена, и изменения, которые "
                                   "стёрли бы комментарии, записаны не будут.\rВерните файл "
                                   "на место и откройте базу данных снова.")
                        .arg(memo, table),
                    true};
        }
        const bool rebuilding = rebuildChangesSomething(*old, rule);
        const auto refusal = writeRefusal(files, *old, rebuilding);
        if (refusal)
            return {Outcome::Kind::ReadOnly, readOnlyNote(table, refusal->text()),
                    refusal->aboutMemoFile()};
        if (!rebuilding)
            return {Outcome::Kind::Unchanged, {}};
    }

    kept_copies::KeptCopy kept;
    try {
        build(query, files, old.get(), folder, table);
        kept = kept_copies::keep(place, folder, table, reasonFor(*old, rule),
                                 qint64(old->liveRecords().size()), now);
        swapIn(files, folder, table);
    } catch (const StoreError& error) {
        // A copy linked to files that stay in place would change with them.
        kept_copies::discard(kept);
        query.close();
        try {
            recoverIn(files, folder);
        } catch (...) {
            // The old table is in place; leftovers wait for the next rebuild.
        }
        // A folder that refuses the temporary table: the catalogue is read as it is.
        if (error.kind() == StoreError::Kind::Permission)
            return {Outcome::Kind::ReadOnly, readOnlyNote(table, error.text()),
                    error.aboutMemoFile()};
        throw;
    } catch (...) {
        kept_copies::discard(kept);
        query.close();
        try {
            recoverIn(files, folder);
        } catch (...) {
        }
        throw;
    }
    return {Outcome::Kind::Rebuilt, {}};
}

void restore(Query& query, const QString& table, const kept_copies::KeptCopy& copy,
             const kept_copies::Place& place, const QDateTime& now)
{
    if (!copy.sound) {
        throw StoreError(StoreError::Kind::Damaged,
                         QStringLiteral("Копию базы данных %1 восстановить нельзя: %2.")
                             .arg(QDir::toNativeSeparators(copy.folder), copy.problem));
    }
    Connection& connection = query.connection();
    if (!connection.connected())
        connection.connect();
    FileSystem& files = connection.files();
    const QString folder = connection.folder();
    query.close();
    recoverIn(files, folder);

    kept_copies::KeptCopy present;
    try {
        // The copy's files beside the table under the rebuild's names, whole and
        // synced before anything of the catalogue is touched.
        RealFileSystem real;
        real.copy(copy.folder + copy.table, folder + TempTable);
        files.sync(folder + TempTable);
        if (!copy.memo.isEmpty()) {
            real.copy(copy.folder + copy.memo, folder + TempMemo);
            files.sync(folder + TempMemo);
        }
        present = kept_copies::keep(place, folder, table, kept_copies::Reason::Restore,
                                    liveRows(query, table), now);
        if (copy.memo.isEmpty()) {
            // A table of the old layout, without comments: the present memo
            // file, kept with the present copy, would belong to nothing.
            const QString oldMemo = catalogue_names::existingMemo(files, folder, table);
            files.rename(folder + TempTable, folder + table);
            if (!oldMemo.isEmpty())
                removeIfThere(files, folder + oldMemo);
        } else {
            swapIn(files, folder, table);
        }
        // The loans as they were with that catalogue (the present ones are in
        // the present copy). A copy kept before there was a history leaves
        // today's history standing.
        if (!copy.history.isEmpty())
            real.copy(copy.folder + copy.history, folder + copy.history);
    } catch (...) {
        kept_copies::discard(present);
        query.close();
        try {
            recoverIn(files, folder);
        } catch (...) {
            // The present table is in place; leftovers wait for the next rebuild.
        }
        throw;
    }
}

} // namespace korvel::table_upgrade
