// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueFileNames.h"

#include <algorithm>

#include "store/engine/FileSystem.h"
#include "store/engine/TableFiles.h"

namespace korvel::catalogue_names {
namespace {

// The name without its last extension; a leading dot starts no extension.
QString baseName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString extension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

} // namespace

SplitPath split(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), path};
    return {path.left(slash + 1), path.mid(slash + 1)};
}

// A file name is written bare into every statement as the table's name, so
// any white space in it (a tab or a line break too, which Linux allows in file
// names) would split the name and let the rest read as more of the statement.
// Every such character counts as a blank.
bool hasBlank(const QString& fileName)
{
    return std::any_of(fileName.cbegin(), fileName.cend(), [](QChar c) { return c.isSpace(); });
}

QString underscored(const QString& fileName)
{
    QString result = fileName;
    for (QChar& c : result) {
        if (c.isSpace())
            c = QLatin1Char('_');
    }
    return result;
}

QString memoNameFor(const QString& tableName)
{
    const QString ext = extension(tableName);
    const bool upper = !ext.isEmpty() && ext == ext.toUpper() && ext != ext.toLower();
    return baseName(tableName) + (upper ? QStringLiteral(".DBT") : QStringLiteral(".dbt"));
}

QString existingMemo(const FileSystem& files, const QString& folder, const QString& tableName)
{
    QString ours = memoNameFor(tableName);
    if (files.exists(folder + ours))
        return ours;
    const QString base = baseName(tableName);
    for (const QString& name : files.fileNames(folder)) {
        if (name.size() == base.size() + 4 && name.startsWith(base) &&
            name.mid(base.size()).compare(QLatin1String(".dbt"), Qt::CaseInsensitive) == 0)
            return name;
    }
    return QString();
}

QString unusableTableNameReason(const QString& fileName)
{
    return TableFiles::unusableNameReason(fileName);
}

} // namespace korvel::catalogue_names
