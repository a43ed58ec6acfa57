// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CopyPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/engine/StoreError.h"

#include <sys/statvfs.h>
#include <unistd.h>

namespace korvel::catalogue_files {

// Builds the message for a catalogue copy that could not be written by probing the folder after
// the failure; the store's own text serves only when no probe finds a cause.
QString copyRefusal(const QString& folder, const QString& table, const StoreError& error)
{
    const QString shownFolder = QDir::toNativeSeparators(QDir::cleanPath(folder));
    const QString target =
        QDir::toNativeSeparators(QDir::cleanPath(folder + QLatin1Char('/') + table));
    const QByteArray path = QFile::encodeName(shownFolder);
    const QFileInfo info(shownFolder);
    QString why;
    struct statvfs disk
    {
    };
    // The order picks the exact cause: a missing path would fail isDir() as well, and access()
    // also refuses writing on a read-only disk, so the narrower tests come first.
    if (!info.exists())
        why = QStringLiteral("папки «%1» нет").arg(shownFolder);
    else if (!info.isDir())
        why = QStringLiteral("«%1» — файл, а не папка").arg(shownFolder);
    else if (::statvfs(path.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0)
        why = QStringLiteral("папка «%1» на диске, доступном только для чтения").arg(shownFolder);
    else if (::access(path.constData(), W_OK | X_OK) != 0)
        why = QStringLiteral("нет права записи в папку «%1»").arg(shownFolder);
    else
        why = error.text();
    // The store's text may already end in a full stop, so one is added only where it is missing.
    return QStringLiteral("Копию каталога нельзя записать в «%1»: %2").arg(target, why) +
           (why.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
}

} // namespace korvel::catalogue_files
