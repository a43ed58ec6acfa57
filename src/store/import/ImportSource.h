// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "store/import/SourceCharset.h"

namespace korvel::import {

// One row of a source as texts, with where the user finds it: the line of a
// text file, the record of a table.
struct SourceRow
{
    QStringList values; // one per column; missing cells are empty
    qint64 number = 0;
};

// What the preview may change about how a file is read; none is the guess.
struct SourceOptions
{
    std::optional<SourceCharset> charset;
    std::optional<bool> firstRowTitles; // text files only
};

// A file brought into the catalogue, read one row at a time: a CSV or TSV
// file, or a dBase table with its memo file.
class ImportSource
{
public:
    enum class Kind { Text, Table };

    virtual ~ImportSource() = default;
    virtual Kind kind() const = 0;
    // The columns' titles: the file's own, or «Столбец 1», ... for a text
    // file without a title row.
    virtual QStringList columns() const = 0;
    virtual SourceCharset charset() const = 0;
    virtual bool firstRowTitles() const = 0;
    // The next row; false at the end. Throws StoreError on malformed input.
    virtual bool next(SourceRow& row) = 0;
    // For progress: the file's size and how much of it has been read.
    virtual qint64 size() const = 0;
    virtual qint64 consumed() const = 0;

    // «строка» or «запись»: how the user counts this source's rows.
    QString rowWord() const
    {
        return kind() == Kind::Text ? QStringLiteral("строка") : QStringLiteral("запись");
    }
};

// Opens path as a dBase table (its first bytes say so) or a text file.
// Throws StoreError when it cannot be read.
std::unique_ptr<ImportSource> openImportSource(const QString& path,
                                               const SourceOptions& options = {});

// A value Korvel's export (or a spreadsheet) guarded with an apostrophe
// against being taken for a formula, as stored: "'=1" becomes "=1".
QString unguarded(const QString& value);

} // namespace korvel::import
