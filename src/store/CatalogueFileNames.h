// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvel {

class FileSystem;

// The naming rules the file commands share: a chosen path splits into its
// folder and file name, a file name may hold no blank (a blank becomes "_"),
// and a table's memo file is its name with the extension ".dbt".
namespace catalogue_names {

struct SplitPath
{
    QString folder;   // ends in '/'; "" when the path names no folder
    QString fileName; // with its extension
};

SplitPath split(const QString& path);

bool hasBlank(const QString& fileName);
QString underscored(const QString& fileName); // every blank replaced by "_"

// Why a file name cannot be a table name in a statement (a path separator,
// "..", white space, a name empty or too long); "" when it can. The file
// commands ask before creating, copying or renaming anything under the name.
QString unusableTableNameReason(const QString& fileName);

// The memo file name Korvel gives a table's memo when it creates, renames or
// copies it: ".dbt" in the letter case of the table's extension, letter by
// letter (discs.dbf with discs.dbt, DISCS.DBF with DISCS.DBT, Discs.Dbf with
// Discs.Dbt). LibreOffice finds only a lower-case memo beside a lower-case
// table.
QString memoNameFor(const QString& tableName);

// The name of the memo file that exists beside the table in folder, with its
// extension in any letter case (the one Korvel would give preferred), or ""
// when there is none.
QString existingMemo(const FileSystem& files, const QString& folder, const QString& tableName);

} // namespace catalogue_names
} // namespace korvel
