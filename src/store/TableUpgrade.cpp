#include "store/TableUpgrade.h"

#include "store/CatalogueFileNames.h"
#include "store/CatalogueSchema.h"
#include "store/QueryStatement.h"
#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TextCodec.h"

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
        throw StoreError(StoreError::Kind::InputOutput,
                         QStringLiteral("Файл %1: не создан файл комментариев временной таблицы")
                             .arg(TempTable));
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

void build(Query& query, FileSystem& files, const QString& folder, const QString& table)
{
    const auto old = TableData::load(files, folder + table);
    const std::uint8_t oldDriver = old->header().languageDriver;
    // A table without a driver byte the engine knows is read by what its bytes
    // look like; its rows are copied in that code page and the byte is put back.
    const std::uint8_t writeDriver =
        TextCodec::forLanguageDriver(oldDriver) ? oldDriver : languageDriverOf(old->codec());

    executeStatement(query, {QStringLiteral("create table ") + TempTable, schema::createColumns()});
    setLanguageDriver(files, folder + TempTable, writeDriver);
    executeStatement(query, {QStringLiteral("insert into ") + TempTable +
                             QStringLiteral(" select * from ") + table});
    if (writeDriver != oldDriver)
        setLanguageDriver(files, folder + TempTable, oldDriver);

    const int expected = liveRows(query, table);
    const int copied = liveRows(query, TempTable);
    if (copied != expected)
        throw StoreError(StoreError::Kind::InputOutput,
                         QStringLiteral("Файл %1: во временную таблицу перенесено %2 строк из %3")
                             .arg(table)
                             .arg(copied)
                             .arg(expected));
}

} // namespace

void recover(Query& query)
{
    Connection& connection = query.connection();
    if (!connection.connected())
        connection.connect();
    recoverIn(connection.files(), connection.folder());
}

void run(Query& query, const QString& table)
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
    recoverIn(files, folder);
    try {
        build(query, files, folder, table);
        swapIn(files, folder, table);
    } catch (...) {
        query.close();
        try {
            recoverIn(files, folder);
        } catch (...) {
            // The old table is in place; leftovers wait for the next rebuild.
        }
        throw;
    }
}

} // namespace korvel::table_upgrade
