// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/TableFiles.h"

#include "store/engine/FileSystem.h"
#include "store/engine/MemoFile.h"
#include "store/engine/SqlStatement.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TableLock.h"

#include <QFile>
#include <climits>

namespace korvel {

bool TableFiles::exists(const QString& table) const
{
    return files_.exists(table);
}

QString TableFiles::memoOf(const QString& table) const
{
    return MemoFile::find(files_, table);
}

QString TableFiles::missingMemo(const QString& table) const
{
    return TableData::load(files_, table)->missingMemo();
}

QString TableFiles::unusableNameReason(const QString& fileName)
{
    if (fileName.isEmpty())
        return QStringLiteral("Имя файла не задано.");
    if (fileName.contains(u'/') || fileName.contains(u'\\') ||
        fileName.contains(QLatin1String("..")))
        return QStringLiteral("Имя файла «%1» не должно содержать знаков «/», «\\» и «..».")
            .arg(fileName);
    for (const QChar c : fileName) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("Имя файла «%1» не должно содержать пробелов.").arg(fileName);
    }
    // A quote ends a name wherever a name is quoted (connection texts, other
    // dBase tools, Windows), so what it names there would be another file.
    if (fileName.contains(u'"'))
        return QStringLiteral("Имя файла «%1» не должно содержать кавычек «\"».").arg(fileName);
    if (QFile::encodeName(fileName).size() > NAME_MAX)
        return QStringLiteral("Имя файла «%1» слишком длинное.").arg(fileName);
    // What the statements will read back as the table's name.
    bool usable = false;
    try {
        const SqlStatement statement = parseSql(QStringLiteral("select * from ") + fileName);
        const auto* select = std::get_if<SelectStatement>(&statement);
        usable = select && select->table == fileName;
    } catch (const StoreError&) {
        usable = false;
    }
    if (!usable)
        return QStringLiteral("Имя «%1» нельзя дать таблице.").arg(fileName);
    return {};
}

void TableFiles::removeMemoOf(const QString& table)
{
    for (QString memo = memoOf(table); !memo.isEmpty(); memo = memoOf(table))
        files_.remove(memo);
}

void TableFiles::remove(const QString& table)
{
    if (files_.exists(table)) {
        // Taking the lock first refuses a table another program is using
        // (its memo file included).
        {
            const TableLock lock(files_, table, LockMode::Exclusive);
        }
        files_.remove(table);
    }
    removeMemoOf(table);
}

void TableFiles::rename(const QString& from, const QString& to)
{
    if (from == to)
        return;
    const QString memo = memoOf(from);
    {
        const auto lock = files_.lock(from, LockMode::Exclusive);
    }
    if (files_.exists(to)) {
        const auto lock = files_.lock(to, LockMode::Exclusive);
    }
    if (memo.isEmpty()) {
        removeMemoOf(to);
    } else {
        const QString memoTo = MemoFile::pathFor(to);
        // A memo of the target in another letter case would shadow nothing but
        // confuse other tools; only the new one stays.
        for (QString stale = memoOf(to); !stale.isEmpty() && stale != memoTo && stale != memo;
             stale = memoOf(to))
            files_.remove(stale);
        files_.rename(memo, memoTo);
        MemoFile::nameTable(files_, memoTo, to);
    }
    files_.rename(from, to);
}

void TableFiles::copy(const QString& from, const QString& to)
{
    if (from == to)
        return;
    const QString memo = memoOf(from);
    const auto lock = files_.lock(from, LockMode::Shared);
    if (files_.exists(to)) {
        const auto targetLock = files_.lock(to, LockMode::Exclusive);
    }
    if (memo.isEmpty()) {
        removeMemoOf(to);
    } else {
        const QString memoTo = MemoFile::pathFor(to);
        for (QString stale = memoOf(to); !stale.isEmpty() && stale != memoTo; stale = memoOf(to))
            files_.remove(stale);
        files_.copy(memo, memoTo);
        MemoFile::nameTable(files_, memoTo, to);
    }
    files_.copy(from, to);
}

} // namespace korvel
