// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

namespace korvel {

// korvel-sql --import FOLDER TABLE SOURCE [--map NAM=COLUMN,...] [--owner NAME]
//                     [--update | --update-newer]
// Brings the discs of a CSV file or a dBase table into TABLE (made in the
// catalogue's layout when missing), as the program's «Импорт...» does.
// arguments: what follows --import. Returns the exit status: 0 stored,
// 1 some rows refused (nothing stored) or the store failed, 2 bad arguments.
int runImport(const QStringList& arguments, QTextStream& out, QTextStream& errors);

// The usage lines of --import, for korvel-sql's own usage text.
extern const char* const ImportUsage;

} // namespace korvel
