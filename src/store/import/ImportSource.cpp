// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/import/ImportSource.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "store/engine/StoreError.h"
#include "store/import/CsvReader.h"
#include "store/import/ImportMapping.h"
#include "store/import/SourceTable.h"

namespace korvel::import {

// Opens a file as a source of rows, either a dBase table or delimited text, behind one interface.
// openImportSource() picks the reader from the first bytes and the file name. TextSource settles
// charset, separator, titles and column count in its constructor, and its next() then gives rows
// of exactly that width, while TableSource passes calls on to SourceTable. Cells of text files go
// through unguarded(), which drops a leading apostrophe only before a character that could start a
// formula: "'=A1" becomes "=A1", while "'tis" is kept.
QString unguarded(const QString& value)
{
    if (value.size() < 2 || value[0] != u'\'')
        return value;
    switch (value[1].unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return value.mid(1);
    default:
        return value;
    }
}

namespace {

constexpr qint64 SampleBytes = qint64(1) << 16;
const QByteArray ByteOrderMark("\xEF\xBB\xBF");

// A first row reads as titles when it names a catalogue column, or when its
// cells are all words: none empty, none a date or a number.
bool looksLikeTitles(const QStringList& cells)
{
    bool allWords = !cells.isEmpty();
    static const QRegularExpression numberOrDate(QStringLiteral("^[\\d\\s.,:/+-]*$"));
    for (const QString& cell : cells) {
        if (fieldForTitle(cell))
            return true;
        if (cell.trimmed().isEmpty() || numberOrDate.match(cell).hasMatch())
            allWords = false;
    }
    // A lone cell counts as a title only if it names a catalogue column; otherwise the first entry
    // of a plain one-column list would be lost as a heading.
    return allWords && cells.size() > 1;
}

// The constructor's steps depend on each other: the byte order mark is skipped before the reader
// exists, the charset is known before the first record is decoded, and that record fixes the
// columns.
class TextSource final : public ImportSource
{
public:
    TextSource(const QString& path, const SourceOptions& options)
        : file_(path), name_(QFileInfo(path).fileName())
    {
        if (!file_.open(QIODevice::ReadOnly)) {
            throw StoreError(
                QFileInfo::exists(path) ? StoreError::Kind::Permission : StoreError::Kind::NotFound,
                QStringLiteral("Не удалось открыть файл %1: %2.")
                    .arg(name_, QFileInfo::exists(path) ? QStringLiteral("нет прав на чтение")
                                                        : QStringLiteral("файла нет")));
        }
        // Peeking leaves the file's position at the start, so the reader later gets these bytes
        // again.
        QByteArray sample = file_.peek(SampleBytes);
        if (sample.isEmpty())
            throw StoreError(StoreError::Kind::Damaged,
                             QStringLiteral("Файл %1 пуст: в нём нет ни одного диска.").arg(name_));
        if (sample.startsWith(ByteOrderMark)) {
            // The mark is taken from the file as well as from the sample. Left in place, it would
            // stand before an opening quote, and CsvReader honours a quote only at the very start
            // of a field.
            file_.read(ByteOrderMark.size());
            sample.remove(0, ByteOrderMark.size());
            charset_ = SourceCharset::Utf8;
        } else {
            charset_ = guessCharset(sample);
        }
        // The user's choice overrides even a byte order mark, whose bytes have been skipped by now
        // either way.
        if (options.charset)
            charset_ = *options.charset;
        // Comes before the separator is guessed, because guessSeparator() swallows the reader's
        // errors. Only the sample is checked here; a NUL byte further on is refused by CsvReader.
        refuseBinary(sample);
        const char separator = guessSeparator(sample, file_.size() <= SampleBytes);
        reader_ = std::make_unique<CsvReader>(file_, name_, separator);

        CsvRecord first;
        // Reached with nothing to read when the file holds only a byte order mark, which passes
        // the earlier test for an empty sample.
        if (!reader_->next(first))
            throw StoreError(StoreError::Kind::Damaged,
                             QStringLiteral("Файл %1 пуст: в нём нет ни одного диска.").arg(name_));
        const QStringList cells = decoded(first);
        titled_ = options.firstRowTitles.value_or(looksLikeTitles(cells));
        if (titled_) {
            for (qsizetype c = 0; c < cells.size(); ++c) {
                const QString title = cells[c].trimmed();
                columns_ << (title.isEmpty() ? QStringLiteral("Столбец %1").arg(c + 1) : title);
            }
        } else {
            for (qsizetype c = 0; c < cells.size(); ++c)
                columns_ << QStringLiteral("Столбец %1").arg(c + 1);
            // Without titles the first record is a disc already taken from the reader, so it is
            // kept for the first call of next().
            pending_ = SourceRow{cells, first.line};
        }
    }

    Kind kind() const override { return Kind::Text; }
    QStringList columns() const override { return columns_; }
    SourceCharset charset() const override { return charset_; }
    bool firstRowTitles() const override { return titled_; }
    qint64 size() const override { return file_.size(); }
    qint64 consumed() const override { return reader_->consumed(); }

    bool next(SourceRow& row) override
    {
        if (pending_) {
            row = std::move(*pending_);
            pending_.reset();
            return true;
        }
        CsvRecord record;
        for (;;) {
            if (!reader_->next(record))
                return false;
            // A blank line is no disc.
            if (record.fields.size() == 1 && record.fields[0].isEmpty())
                continue;
            // Only a record with a single empty field is skipped; a line such as ";;" splits into
            // three empty fields and is passed on as a row.
            break;
        }
        row.values = decoded(record);
        // The line the record starts on, not a running count, so it still matches the file after
        // blank lines and quoted line breaks.
        row.number = record.line;
        return true;
    }

private:
    QStringList decoded(const CsvRecord& record) const
    {
        QStringList values;
        // The first record is decoded before columns_ is filled and keeps its own width. After
        // that each row is fitted to the columns: with three of them, a record of five fields
        // loses the last two, and one of two fields gets an empty third.
        const qsizetype count = columns_.isEmpty() ? record.fields.size() : columns_.size();
        values.reserve(count);
        for (qsizetype c = 0; c < count; ++c)
            values << (c < record.fields.size() ? unguarded(decodeText(record.fields[c], charset_))
                                                : QString());
        return values;
    }

    // A text file has no NUL bytes and few control characters.
    void refuseBinary(const QByteArray& sample) const
    {
        qsizetype controls = 0;
        qint64 line = 1;
        for (qsizetype i = 0; i < sample.size(); ++i) {
            const auto c = static_cast<unsigned char>(sample[i]);
            if (c == '\n' || (c == '\r' && (i + 1 >= sample.size() || sample[i + 1] != '\n')))
                ++line;
            if (c == 0) {
                throw StoreError(StoreError::Kind::Damaged,
                                 QStringLiteral("Файл %1 не текстовый: в строке %2 нулевой байт. "
                                                "Импортировать можно таблицу CSV или dBase.")
                                     .arg(name_)
                                     .arg(line));
            }
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x1A)
                ++controls;
        }
        // Up to one control byte in a hundred is tolerated: in a full sample of 65536 bytes, 655
        // pass and 656 are refused.
        if (controls * 100 > sample.size())
            throw StoreError(StoreError::Kind::Damaged,
                             QStringLiteral("Файл %1 не текстовый. Импортировать можно таблицу CSV "
                                            "или dBase.")
                                 .arg(name_));
    }

    QFile file_;
    QString name_;
    SourceCharset charset_ = SourceCharset::Utf8;
    // Holds a reference to file_, so it must stay declared after it: members are destroyed in
    // reverse order, and the reader goes first.
    std::unique_ptr<CsvReader> reader_;
    QStringList columns_;
    bool titled_ = false;
    std::optional<SourceRow> pending_;
};

class TableSource final : public ImportSource
{
public:
    TableSource(const QString& path, const SourceOptions& options) : table_(path, options.charset)
    {
    }

    Kind kind() const override { return Kind::Table; }
    QStringList columns() const override { return table_.columns(); }
    SourceCharset charset() const override { return table_.charset(); }
    // A table's columns carry their own names, so the firstRowTitles option is not consulted here.
    bool firstRowTitles() const override { return true; }
    qint64 size() const override { return table_.size(); }
    qint64 consumed() const override { return table_.consumed(); }
    bool next(SourceRow& row) override { return table_.next(row.values, row.number); }

private:
    SourceTable table_;
};

} // namespace

std::unique_ptr<ImportSource> openImportSource(const QString& path, const SourceOptions& options)
{
    QByteArray first;
    {
        // A failed open is not reported here: first stays empty, and TextSource then opens the
        // path again and throws with the reason.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            first = file.read(32);
    }
    const bool dbfName =
        QFileInfo(path).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0;
    // A file named .dbf goes to the table reader even if its first bytes are not recognised. An
    // empty or unreadable one goes to TextSource instead, whose messages tell a missing, a
    // forbidden and an empty file apart.
    if (SourceTable::looksLikeTable(first) || (dbfName && !first.isEmpty()))
        return std::make_unique<TableSource>(path, options);
    return std::make_unique<TextSource>(path, options);
}

} // namespace korvel::import
