// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel {

// Every "this file is damaged" check of the engine ends here, so the error
// always names the file, the place in it and what is wrong with it.
[[noreturn]] void damagedFile(const QString& path, const QString& place, const QString& problem);

QString atOffset(qint64 offset);
QString atRecord(qint64 record); // record numbers from 1, as dBase counts them

} // namespace korvel
