// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlConsole.h"

#include <QIODevice>
#include <QStringList>

#include "store/CatalogueExport.h"
#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/Pieces.h"
#include "store/engine/Query.h"
#include "store/engine/ResultSet.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TextCodec.h"

#include <QIODevice>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace korvel {

SqlConsole::SqlConsole(Connection& connection, QTextStream& out, QTextStream& errors)
    : connection_(connection), out_(out), errors_(errors)
{
}

QString SqlConsole::escape(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else
            escaped += c;
    }
    return escaped;
}

namespace {

bool returnsRows(const QString& statement)
{
    return statement.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

} // namespace

namespace {

// The rows of a result written as UTF-8 straight from the stored bytes: each
// byte of the table's code page has its UTF-8 form ready, and the text gathers
// in one buffer handed on a megabyte at a time, so memory stays the same
// however many rows there are. Two forms: escaped, tab-separated lines
// (korvel-sql's own), or CSV fields quoted as Korvel's export quotes them.
class RowWriter
{
public:
    using Sink = std::function<void(const char*, qint64)>;

    RowWriter(Sink sink, const TextCodec& codec) : sink_(std::move(sink))
    {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString text = codec.decode(&byte, 1);
            const QByteArray utf8 = text.toUtf8();
            Utf8& form = forms_[size_t(b)];
            form.length = quint8(utf8.size());
            std::copy(utf8.cbegin(), utf8.cend(), form.bytes);
            plain_[size_t(b)] = form;
            space_[size_t(b)] = !text.isEmpty() && text.front().isSpace();
        }
        for (const auto& [byte, escaped] : {std::pair{'\\', "\\\\"}, std::pair{'\t', "\\t"},
                                            std::pair{'\n', "\\n"}, std::pair{'\r', "\\r"}}) {
            Utf8& form = forms_[size_t(uchar(byte))];
            form.length = 2;
            std::copy(escaped, escaped + 2, form.bytes);
        }
        for (const char c : {',', '"', '\n', '\r'})
            quoted_[size_t(uchar(c))] = true;
        grow(Flush * 2);
    }
    // The same forms, its text gathered whole in memory (gathered()) and
    // handed on by another writer.
    explicit RowWriter(const RowWriter& forms)
        : forms_(forms.forms_), plain_(forms.plain_), space_(forms.space_), quoted_(forms.quoted_),
          gathering_(true)
    {
        grow(Flush / 8);
    }

    void bytes(QByteArrayView stored)
    {
        room(stored.size() * 4);
        char* out = buffer_.get() + used_;
        for (const char c : stored) {
            const Utf8& form = forms_[size_t(uchar(c))];
            std::memcpy(out, form.bytes, 4);
            out += form.length;
        }
        used_ = size_t(out - buffer_.get());
    }
    // A comment as the program reads it: a stored CR LF is one line break.
    void memo(QByteArrayView stored)
    {
        room(stored.size() * 4);
        char* out = buffer_.get() + used_;
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const char c = stored[i];
            if (c == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
                continue;
            const Utf8& form = forms_[size_t(uchar(c))];
            std::memcpy(out, form.bytes, 4);
            out += form.length;
        }
        used_ = size_t(out - buffer_.get());
    }
    // One CSV field of stored bytes (a comment's CR LF as one line break):
    // quoted, its quotes doubled, when it holds a comma, a quote or a line
    // break or starts or ends with white space.
    void csvField(QByteArrayView stored, bool isMemo)
    {
        bool quote = false;
        for (const char c : stored)
            quote = quote || quoted_[size_t(uchar(c))];
        if (!stored.isEmpty())
            quote = quote || space_[size_t(uchar(stored.front()))] ||
                    space_[size_t(uchar(stored.back()))];
        room(stored.size() * 8 + 2);
        char* out = buffer_.get() + used_;
        if (quote)
            *out++ = '"';
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const char c = stored[i];
            if (isMemo && c == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
                continue;
            if (c == '"')
                *out++ = '"';
            const Utf8& form = plain_[size_t(uchar(c))];
            std::memcpy(out, form.bytes, 4);
            out += form.length;
        }
        if (quote)
            *out++ = '"';
        used_ = size_t(out - buffer_.get());
    }
    void text(const QString& value) { raw(SqlConsole::escape(value).toUtf8()); }
    void raw(QByteArrayView utf8)
    {
        if (utf8.isEmpty())
            return; // an empty value may have no bytes at all, and memcpy takes none
        room(utf8.size());
        std::memcpy(buffer_.get() + used_, utf8.data(), size_t(utf8.size()));
        used_ += size_t(utf8.size());
    }
    void put(char c)
    {
        room(1);
        buffer_[used_++] = c;
        if (c == '\n' && used_ >= Flush && !gathering_)
            flush();
    }
    void flush()
    {
        if (used_ == 0)
            return;
        const size_t used = std::exchange(used_, 0);
        sink_(buffer_.get(), qint64(used));
    }
    // The text of a stored YYYYMMDD as written. A catalogue has a few
    // thousand dates: each is made once, and then found in a small table by
    // its stored bytes, a lookup that costs less than writing its digits.
    struct KnownDate
    {
        quint64 stored = ~quint64(0);
        QByteArray text;
    };
    KnownDate& knownDate(quint64 stored)
    {
        return dates_[size_t((stored * 0x9E3779B97F4A7C15ull) >> 52)];
    }

    // What a gathering writer holds; clear() starts it again.
    QByteArrayView gathered() const { return {buffer_.get(), qsizetype(used_)}; }
    void clear() { used_ = 0; }
    // Text another writer gathered, handed on after this one's own.
    void handOn(QByteArrayView text)
    {
        flush();
        if (!text.isEmpty())
            sink_(text.data(), text.size());
    }

private:
    struct Utf8
    {
        char bytes[4] = {};
        quint8 length = 0;
    };
    static constexpr qsizetype Flush = 1 << 20;

    // Room for bytes more at the end of the buffer: what it holds is handed
    // on, or when gathering, kept in a larger one.
    void room(qsizetype bytes)
    {
        if (used_ + size_t(bytes) <= capacity_)
            return;
        if (gathering_) {
            grow(std::max(capacity_ * 2, used_ + size_t(bytes)));
            return;
        }
        flush();
        if (size_t(bytes) > capacity_)
            grow(size_t(bytes));
    }
    // A buffer of at least this many bytes holding what the present one does;
    // left uncleared, as every byte is written before it is read.
    void grow(size_t bytes)
    {
        std::unique_ptr<char[]> larger(new char[bytes]);
        if (used_ > 0)
            std::memcpy(larger.get(), buffer_.get(), used_);
        buffer_ = std::move(larger);
        capacity_ = bytes;
    }

    Sink sink_;
    std::array<Utf8, 256> forms_;    // escaped for tab-separated lines
    std::array<Utf8, 256> plain_;    // as they are, for CSV
    std::array<bool, 256> space_{};  // white space
    std::array<bool, 256> quoted_{}; // makes a CSV field quoted
    std::vector<KnownDate> dates_ = std::vector<KnownDate>(4096);
    bool gathering_ = false;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t used_ = 0;
};

RowWriter::Sink streamSink(QTextStream& out)
{
    return [&out](const char* bytes, qint64 length) {
        out.flush();
        if (QIODevice* device = out.device())
            device->write(bytes, length);
        else
            out << QString::fromUtf8(bytes, qsizetype(length));
    };
}

RowWriter::Sink deviceSink(QIODevice& output)
{
    return [&output](const char* bytes, qint64 length) {
        if (output.write(bytes, length) != length)
            throw StoreError(
                StoreError::Kind::InputOutput,
                QStringLiteral("Не удалось записать результат: %1.").arg(output.errorString()));
    };
}

void writeRange(RowWriter& writer, const ResultSet& result, bool csv, int firstRow, int lastRow)
{
    const TableData& table = *result.table();
    std::vector<char> types;
    types.reserve(size_t(result.columnCount()));
    for (int c = 0; c < result.columnCount(); ++c)
        types.push_back(table.header().fields[size_t(result.field(c))].type);
    const char separator = csv ? ',' : '\t';
    // Rows in another order than the file's lie far apart: the record some
    // rows ahead is on its way from memory while this one is written.
    constexpr int Ahead = 8;
    const int recordLength = table.header().recordLength;
    for (int row = firstRow; row < lastRow; ++row) {
        const std::uint32_t record = result.record(row);
        if (row + Ahead < lastRow) {
            const char* ahead = table.record(result.record(row + Ahead));
            for (int at = 0; at < recordLength; at += 64)
                __builtin_prefetch(ahead + at);
        }
        for (int c = 0; c < result.columnCount(); ++c) {
            if (c > 0)
                writer.put(separator);
            const int field = result.field(c);
            switch (types[size_t(c)]) {
            case dbf::TypeChar:
                if (csv)
                    writer.csvField(table.trimmed(record, field), false);
                else
                    writer.bytes(table.trimmed(record, field));
                break;
            case dbf::TypeMemo:
                if (csv)
                    writer.csvField(table.memoBytes(record, field), true);
                else
                    writer.memo(table.memoBytes(record, field));
                break;
            case dbf::TypeDate: {
                const QByteArrayView stored = table.trimmed(record, field);
                if (stored.size() != dbf::DateLength) {
                    if (csv)
                        writer.raw(
                            catalogue_export::csvField(table.text(record, field), false).toUtf8());
                    else
                        writer.text(table.text(record, field));
                    break;
                }
                quint64 key = 0;
                std::memcpy(&key, stored.data(), sizeof key);
                RowWriter::KnownDate& known = writer.knownDate(key);
                if (known.stored != key) {
                    const QString text = table.text(record, field);
                    known.stored = key;
                    known.text = csv ? catalogue_export::csvField(text, false).toUtf8()
                                     : SqlConsole::escape(text).toUtf8();
                }
                writer.raw(known.text);
                break;
            }
            default:
                if (csv)
                    writer.csvField(table.trimmed(record, field).trimmed(), false);
                else
                    writer.bytes(table.trimmed(record, field).trimmed());
            }
        }
        if (csv)
            writer.put('\r');
        writer.put('\n');
    }
}

// Many rows are written by several threads at once, in consecutive pieces,
// each gathered in a writer of its own and handed on in its order: the rows
// come out as one thread writes them. A thread takes the next piece as it
// finishes one, and only a few pieces are made ahead of the one handed on,
// so memory stays that of those few however many rows there are.
void writeRows(RowWriter& writer, const ResultSet& result, bool csv)
{
    constexpr int PieceRows = 1024;
    const int rows = result.rowCount();
    const size_t threads = pieces::countFor(size_t(rows), PieceRows);
    if (threads == 1) {
        writeRange(writer, result, csv, 0, rows);
        return;
    }
    std::vector<RowWriter> writers;
    const size_t held = threads + threads / 2;
    writers.reserve(held);
    for (size_t s = 0; s < held; ++s)
        writers.emplace_back(writer);
    pieces::runInOrder(
        size_t(rows), PieceRows, threads, held,
        [&](size_t, size_t first, size_t last, size_t slot) {
            writers[slot].clear();
            writeRange(writers[slot], result, csv, int(first), int(last));
        },
        [&](size_t, size_t slot) { writer.handOn(writers[slot].gathered()); });
}

} // namespace

bool SqlConsole::run(const QString& statement)
{
    try {
        Query query(connection_);
        query.addLine(statement);
        if (!returnsRows(statement)) {
            query.execute();
            return true;
        }
        query.open();
        QStringList header;
        for (int c = 0; c < query.columnCount(); ++c)
            header << escape(query.columnName(c));
        out_ << header.join(QLatin1Char('\t')) << '\n';
        const auto result = query.result();
        if (result && result->table()) {
            RowWriter writer(streamSink(out_), result->table()->codec());
            writeRows(writer, *result, false);
            writer.flush();
        } else {
            for (int row = 0; row < query.rowCount(); ++row) {
                QStringList cells;
                for (int c = 0; c < query.columnCount(); ++c)
                    cells << escape(query.value(row, c));
                out_ << cells.join(QLatin1Char('\t')) << '\n';
            }
        }
        out_.flush();
        return true;
    } catch (const StoreError& error) {
        errors_ << error.text() << '\n';
        errors_.flush();
        return false;
    }
}

bool SqlConsole::runCsv(const QString& statement, QIODevice& output, bool byteOrderMark)
{
    try {
        Query query(connection_);
        query.addLine(statement);
        if (!returnsRows(statement)) {
            query.execute();
            return true;
        }
        query.open();
        QByteArray head;
        if (byteOrderMark)
            head = QByteArrayLiteral("\xEF\xBB\xBF");
        for (int c = 0; c < query.columnCount(); ++c) {
            if (c > 0)
                head += ',';
            head += catalogue_export::csvField(query.columnName(c), false).toUtf8();
        }
        head += "\r\n";
        const RowWriter::Sink sink = deviceSink(output);
        sink(head.constData(), head.size());
        const auto result = query.result();
        if (result && result->table()) {
            RowWriter writer(sink, result->table()->codec());
            writeRows(writer, *result, true);
            writer.flush();
        } else {
            QByteArray rows;
            for (int row = 0; row < query.rowCount(); ++row) {
                for (int c = 0; c < query.columnCount(); ++c) {
                    if (c > 0)
                        rows += ',';
                    rows += catalogue_export::csvField(query.value(row, c), false).toUtf8();
                }
                rows += "\r\n";
            }
            sink(rows.constData(), rows.size());
        }
        return true;
    } catch (const StoreError& error) {
        errors_ << error.text() << '\n';
        errors_.flush();
        return false;
    }
}

} // namespace korvel
