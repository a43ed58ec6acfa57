// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

namespace korvel {

// A table of plain texts: what a file or a page of Korvel's export holds.
struct TextTable
{
    QStringList titles;
    QList<QStringList> rows; // each as long as titles
    // Columns of free text (a title, a comment) that a page may break inside
    // a word when one is too long for its column; every other value (a date,
    // a type, a name) keeps its words whole.
    QList<int> freeTextColumns;
};

// A table of plain texts read one row at a time, so that a file of any length
// is written holding only the row at hand.
struct TextRows
{
    QStringList titles;
    QList<int> freeTextColumns; // as in TextTable
    int rowCount = 0;
    std::function<QStringList(int row)> row; // each as long as titles
};

// The discs the grid shows, as texts: the grid's column titles, its rows in its
// order (dates as the grid writes them) and each row's comment.
struct ShownDiscs
{
    QStringList titles; // plain, without the grid's sort mark
    QList<QStringList> rows;
    QStringList comments; // one per row
    QString order;        // "по названию" while the grid is sorted, else empty
    int titleColumn = 1;  // the column of the disc's title

    // The titles and rows with the comment as the last column, «Комментарий».
    TextTable withComments() const;
};

// What the title line of a page or a printout says about the discs shown.
struct ExportHeading
{
    QString catalogueName; // the table's file name without its extension
    QString filterCaption; // the status bar's filter caption, "Все диски" when none
    QString order;         // "по названию" when the discs are sorted
    QDate date;            // the day of the export
    int discCount = 0;
};

namespace catalogue_export {

enum class Format { Csv, Html };

// «Каталог дисков «discs» — Все диски — по названию — 15.05.2024 — Количество дисков: 3»
QString titleLine(const ExportHeading& heading);

// RFC 4180: fields separated by commas, records ended by CR LF, a field with a
// comma, a double quote, a line break or blanks at either end quoted, with
// its double quotes doubled. Line breaks inside a field are kept as they are.
struct CsvOptions
{
    // The UTF-8 byte-order mark: spreadsheet programs need it to read Cyrillic.
    bool byteOrderMark = true;
    // A field that a spreadsheet would take for a formula (it begins with =, +,
    // -, @, a tab or a carriage return) starts with an apostrophe, so opening a
    // shared catalogue's export runs nothing. Scripts reading korvel-sql's
    // output want the values as stored and turn this off.
    bool guardFormulas = true;
};
QString csvField(const QString& value, bool guardFormulas);
QByteArray csv(const TextTable& table, const CsvOptions& options = {});
// The same CSV written to out a piece at a time; false as soon as a write fails.
bool writeCsv(QIODevice& out, const TextRows& rows, const CsvOptions& options = {});

// One standalone UTF-8 page: the title line, one table, no script and nothing
// fetched from outside; every value is escaped.
QByteArray html(const TextTable& table, const QString& titleLine);
// The same page written to out a piece at a time; false as soon as a write fails.
bool writeHtml(QIODevice& out, const TextRows& rows, const QString& titleLine);
QString htmlEscaped(const QString& value);

// The type a chosen file name asks for: .html or .htm is a page, anything else CSV.
Format formatFor(const QString& path);

// Writes bytes to path through a temporary file renamed into place, so a
// failure leaves neither a partial file nor a damaged old one. Throws
// StoreError with the Russian reason.
void writeFile(const QString& path, const QByteArray& bytes);
// The same, the file's bytes written by write (false when a write failed).
void writeFile(const QString& path, const std::function<bool(QIODevice&)>& write);

} // namespace catalogue_export
} // namespace korvel
