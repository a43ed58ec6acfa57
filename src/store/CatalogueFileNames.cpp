// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueFileNames.h"

#include <algorithm>

#include "store/engine/FileSystem.h"
#include "store/engine/MemoFile.h"
#include "store/engine/TableFiles.h"

namespace korvel::catalogue_names {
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

// The engine's own rules, so that the file commands and the statements name
// and find one and the same memo file.
QString memoNameFor(const QString& tableName)
{
    return split(MemoFile::pathFor(tableName)).fileName;
}

QString existingMemo(const FileSystem& files, const QString& folder, const QString& tableName)
{
    return split(MemoFile::find(files, folder + tableName)).fileName;
}

QString unusableTableNameReason(const QString& fileName)
{
    return TableFiles::unusableNameReason(fileName);
}

} // namespace korvel::catalogue_names
