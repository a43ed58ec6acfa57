// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/CatalogueFileNames.h"
#include "store/CatalogueSchema.h"
#include "store/LoanStatements.h"
#include "store/QueryStatement.h"
#include "store/SettingsFile.h"
#include "store/TableUpgrade.h"
#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/MemoFile.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TableLock.h"
#include "store/engine/TableSnapshots.h"

namespace korvel::catalogue_files {

using catalogue_names::existingMemo;
using catalogue_names::memoNameFor;

namespace {

// The same file under two spellings of its path (a folder link, "..").
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return QDir::cleanPath(a) == QDir::cleanPath(b) ||
           (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath());
}

// Removes a table file and its memo file (in any letter case); what is not
// there, or refuses, is passed over.
void removePairQuietly(FileSystem& files, const QString& folder, const QString& table)
{
    try {
        const QString memo = existingMemo(files, folder, table);
        if (files.exists(folder + table))
            files.remove(folder + table);
        if (!memo.isEmpty())
            files.remove(folder + memo);
    } catch (const StoreError&) {
    }
}

// The loan history goes with its catalogue; the replaced catalogue's own
// history would otherwise pass for the copy's.
void copyHistory(FileSystem& files, const QString& fromFolder, const QString& fromTable,
                 const QString& toFolder, const QString& toTable)
{
    const QString sourceHistory = fromFolder + loans::historyTableFor(fromTable);
    const QString targetHistory = toFolder + loans::historyTableFor(toTable);
    if (files.exists(sourceHistory))
        files.copy(sourceHistory, targetHistory);
    else if (files.exists(targetHistory))
        files.remove(targetHistory);
}

} // namespace

NamedFileProblem namedFileProblem(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return NamedFileProblem::Missing;
    if (!info.isFile())
        return NamedFileProblem::NotAFile;
    QFile file(path);
    char version = 0;
    if (!file.open(QIODevice::ReadOnly))
        return NamedFileProblem::Unreadable;
    if (file.size() < 32 || !file.getChar(&version) ||
        (uchar(version) != 0x03 && uchar(version) != 0x83 && uchar(version) != 0x8B))
        return NamedFileProblem::NotATable;
    return NamedFileProblem::None;
}

bool nameTaken(const FileSystem& files, const QString& chosen, const QString& folder,
               const QString& table)
{
    return files.exists(chosen) || files.exists(folder + table);
}

void create(const Connection& shared, const QString& folder, const QString& table)
{
    Connection creator(shared.sharedFiles());
    creator.setFolder(folder);
    creator.connect();
    Query create(creator);
    executeStatement(create,
                     {QStringLiteral("create table ") + table, schema::newCatalogueColumns()});
}

void openMain(Connection& connection, Query& main, const QString& folder, const QString& table)
{
    connection.disconnect();
    main.close();
    connection.setFolder(folder);
    connection.connect();
    openStatement(main, QStringLiteral("select * from ") + table);
}

void renameQuietly(FileSystem& files, const QString& folder, const QString& fromTable,
                   const QString& toTable, bool replace)
{
    if (replace)
        removePairQuietly(files, folder, toTable);
    // The memo follows its table, named in the letter case of the table's extension.
    const QString fromMemo = existingMemo(files, folder, fromTable);
    try {
        files.rename(folder + fromTable, folder + toTable);
    } catch (const StoreError&) {
    }
    if (!fromMemo.isEmpty()) {
        try {
            files.rename(folder + fromMemo, folder + memoNameFor(toTable));
            MemoFile::nameTable(files, folder + memoNameFor(toTable), folder + toTable);
        } catch (const StoreError&) {
        }
    }
    // The loan history follows too, in place of one the replaced pair had.
    try {
        const QString fromHistory = folder + loans::historyTableFor(fromTable);
        const QString toHistory = folder + loans::historyTableFor(toTable);
        if (files.exists(fromHistory)) {
            if (replace && files.exists(toHistory))
                files.remove(toHistory);
            files.rename(fromHistory, toHistory);
        }
    } catch (const StoreError&) {
    }
}

void copy(FileSystem& files, const QString& fromFolder, const QString& fromTable,
          const QString& toFolder, const QString& toTable)
{
    const QString source = fromFolder + fromTable;
    const QString target = toFolder + toTable;
    if (sameFile(source, target))
        return;
    const QString sourceMemo = existingMemo(files, fromFolder, fromTable);
    // The memo file goes first and the table last, each whole or not at all,
    // so a cut leaves no table beside a memo file that is not its own. A
    // table being replaced goes before its memo file does.
    const QString targetMemo = existingMemo(files, toFolder, toTable);
    if (!targetMemo.isEmpty() && files.exists(target))
        files.remove(target);
    // A replaced table's memo of another letter case would be found beside
    // the copy instead of the copied one.
    if (!targetMemo.isEmpty() && (sourceMemo.isEmpty() || targetMemo != memoNameFor(toTable)))
        files.remove(toFolder + targetMemo);
    if (!sourceMemo.isEmpty()) {
        files.copy(fromFolder + sourceMemo, toFolder + memoNameFor(toTable));
        MemoFile::nameTable(files, toFolder + memoNameFor(toTable), target);
    }
    files.copy(source, target);
    copyHistory(files, fromFolder, fromTable, toFolder, toTable);
}

void saveAs(const Connection& shared, const QString& fromFolder, const QString& fromTable,
            const QString& toFolder, const QString& toTable)
{
    if (sameFile(fromFolder + fromTable, toFolder + toTable))
        return;
    Connection reader(shared.sharedFiles());
    reader.setFolder(fromFolder);
    reader.setReadsSoundPartOfDamaged(true);
    reader.connect();
    std::shared_ptr<const TableData> table;
    {
        const TableLock lock(reader.files(), fromFolder + fromTable, LockMode::Shared);
        table = reader.snapshots().current(fromFolder + fromTable);
    }
    if (table->damage()) {
        table_upgrade::writeSoundCopy(shared, *table, toFolder, toTable);
        copyHistory(reader.files(), fromFolder, fromTable, toFolder, toTable);
    } else
        copy(reader.files(), fromFolder, fromTable, toFolder, toTable);
}

void clear(Query& query, const QString& table)
{
    executeStatement(query, QStringLiteral("delete * from ") + table);
}

QString remember(SettingsFile& settings, const QString& folder, const QString& table)
{
    settings.write(settings::BaseDir, folder);
    settings.write(settings::BaseFile, table);
    return settings.readText(settings::Owner, settings::OwnerAfterFileCommand);
}

void forget(SettingsFile settings)
{
    try {
        settings.write(settings::BaseFile, QString());
    } catch (const StoreError&) {
    }
}

void rememberIfPresent(SettingsFile settings, const FileSystem& files, const QString& folder,
                       const QString& table)
{
    try {
        if (files.exists(folder + table))
            settings.write(settings::BaseFile, table);
    } catch (const StoreError&) {
    }
}

} // namespace korvel::catalogue_files
