// SPDX-License-Identifier: GPL-3.0-or-later
#include "SqlConsole.h"

#include <QIODevice>
#include <QStringList>

#include "store/CatalogueExport.h"
#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/Query.h"
#include "store/engine/ResultSet.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TextCodec.h"

#include <QHash>
#include <QIODevice>
#include <array>
#include <cstring>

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

// The rows of a result written as escaped UTF-8 straight from the stored
// bytes: each byte of the table's code page has its UTF-8 form ready, and
// the text gathers in one large buffer handed to the stream a megabyte at a time.
class RowWriter
{
public:
    RowWriter(QTextStream& out, const TextCodec& codec) : out_(out)
    {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QByteArray utf8 = codec.decode(&byte, 1).toUtf8();
            Utf8& form = forms_[size_t(b)];
            form.length = quint8(utf8.size());
            std::copy(utf8.cbegin(), utf8.cend(), form.bytes);
        }
        for (const auto& [byte, escaped] : {std::pair{'\\', "\\\\"}, std::pair{'\t', "\\t"},
                                            std::pair{'\n', "\\n"}, std::pair{'\r', "\\r"}}) {
            Utf8& form = forms_[size_t(uchar(byte))];
            form.length = 2;
            std::copy(escaped, escaped + 2, form.bytes);
        }
        buffer_.resize(Flush * 2);
    }
    ~RowWriter() { flush(); }

    void bytes(QByteArrayView stored)
    {
        room(stored.size() * 4);
        char* out = buffer_.data() + used_;
        for (const char c : stored) {
            const Utf8& form = forms_[size_t(uchar(c))];
            std::memcpy(out, form.bytes, 4);
            out += form.length;
        }
        used_ = size_t(out - buffer_.data());
    }
    // A comment as the program reads it: a stored CR LF is one line break.
    void memo(QByteArrayView stored)
    {
        room(stored.size() * 4);
        char* out = buffer_.data() + used_;
        for (qsizetype i = 0; i < stored.size(); ++i) {
            const char c = stored[i];
            if (c == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
                continue;
            const Utf8& form = forms_[size_t(uchar(c))];
            std::memcpy(out, form.bytes, 4);
            out += form.length;
        }
        used_ = size_t(out - buffer_.data());
    }
    void text(const QString& value) { raw(SqlConsole::escape(value).toUtf8()); }
    void raw(QByteArrayView utf8)
    {
        room(utf8.size());
        std::memcpy(buffer_.data() + used_, utf8.data(), size_t(utf8.size()));
        used_ += size_t(utf8.size());
    }
    void put(char c)
    {
        room(1);
        buffer_[used_++] = c;
        if (c == '\n' && used_ >= Flush)
            flush();
    }
    void flush()
    {
        if (used_ == 0)
            return;
        out_.flush();
        if (QIODevice* device = out_.device())
            device->write(buffer_.data(), qint64(used_));
        else
            out_ << QString::fromUtf8(buffer_.data(), qsizetype(used_));
        used_ = 0;
    }

private:
    struct Utf8
    {
        char bytes[4] = {};
        quint8 length = 0;
    };
    static constexpr qsizetype Flush = 1 << 20;

    // Room for bytes more at the end of the buffer.
    void room(qsizetype bytes)
    {
        if (used_ + size_t(bytes) <= buffer_.size())
            return;
        flush();
        if (size_t(bytes) > buffer_.size())
            buffer_.resize(size_t(bytes));
    }

    QTextStream& out_;
    std::array<Utf8, 256> forms_;
    std::vector<char> buffer_;
    size_t used_ = 0;
};

void writeRows(QTextStream& out, const ResultSet& result)
{
    const TableData& table = *result.table();
    RowWriter writer(out, table.codec());
    std::vector<char> types;
    types.reserve(size_t(result.columnCount()));
    for (int c = 0; c < result.columnCount(); ++c)
        types.push_back(table.header().fields[size_t(result.field(c))].type);
    QHash<quint64, QByteArray> dates; // stored YYYYMMDD to its text
    for (int row = 0; row < result.rowCount(); ++row) {
        const std::uint32_t record = result.record(row);
        for (int c = 0; c < result.columnCount(); ++c) {
            if (c > 0)
                writer.put('\t');
            const int field = result.field(c);
            switch (types[size_t(c)]) {
            case dbf::TypeChar:
                writer.bytes(table.trimmed(record, field));
                break;
            case dbf::TypeMemo:
                writer.memo(table.memoBytes(record, field));
                break;
            case dbf::TypeDate: {
                const QByteArrayView stored = table.trimmed(record, field);
                if (stored.size() != dbf::DateLength) {
                    writer.text(table.text(record, field));
                    break;
                }
                quint64 key = 0;
                std::memcpy(&key, stored.data(), sizeof key);
                auto it = dates.constFind(key);
                if (it == dates.cend())
                    it = dates.insert(key, SqlConsole::escape(table.text(record, field)).toUtf8());
                writer.raw(*it);
                break;
            }
            default:
                writer.bytes(table.trimmed(record, field).trimmed());
            }
        }
        writer.put('\n');
    }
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
            writeRows(out_, *result);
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
        TextTable table;
        for (int c = 0; c < query.columnCount(); ++c)
            table.titles << query.columnName(c);
        table.rows.reserve(query.rowCount());
        for (int row = 0; row < query.rowCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < query.columnCount(); ++c)
                cells << query.value(row, c);
            table.rows << cells;
        }
        catalogue_export::CsvOptions options;
        options.byteOrderMark = byteOrderMark;
        options.guardFormulas = false;
        const QByteArray bytes = catalogue_export::csv(table, options);
        if (output.write(bytes) != bytes.size())
            throw StoreError(
                StoreError::Kind::InputOutput,
                QStringLiteral("Не удалось записать результат: %1.").arg(output.errorString()));
        return true;
    } catch (const StoreError& error) {
        errors_ << error.text() << '\n';
        errors_.flush();
        return false;
    }
}

} // namespace korvel
