// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/DamagedFile.h"

#include "store/engine/FileSystem.h"
#include "store/engine/StoreError.h"

namespace korvel {

// Builds the one error that reports a damaged file, with its place worded by atOffset() or
// atRecord().
void damagedFile(const QString& path, const QString& place, const QString& problem)
{
    throw StoreError(StoreError::Kind::Damaged,
                     QStringLiteral("Файл %1 повреждён (%2): %3.")
                         .arg(fileerrors::displayName(path), place, problem),
                     fileerrors::about(path));
}

QString atOffset(qint64 offset)
{
    return QStringLiteral("смещение %1").arg(offset);
}

QString atRecord(qint64 record)
{
    // Printed as given: a caller that counts from 0 adds the one itself.
    return QStringLiteral("запись %1").arg(record);
}

} // namespace korvel
