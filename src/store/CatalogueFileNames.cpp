#include "store/CatalogueFileNames.h"

#include "store/engine/FileSystem.h"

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

bool hasBlank(const QString& fileName)
{
    return fileName.contains(QLatin1Char(' '));
}

QString underscored(const QString& fileName)
{
    QString result = fileName;
    result.replace(QLatin1Char(' '), QLatin1Char('_'));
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
    const QString ours = memoNameFor(tableName);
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

} // namespace korvel::catalogue_names
