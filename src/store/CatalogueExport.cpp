// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueExport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

namespace korvel {

// Writes a table of discs as CSV or as an HTML page, to a device, to memory or to a file. writeCsv
// and writeHtml ask TextRows for one row at a time, add its text to the buffer of a PieceWriter
// and stop at the first failed write. csv and html run the same writers on a memory buffer, so
// both ways give the same bytes. writeFile runs a writer on a temporary file and turns a failure
// into a StoreError. withComments prepares such a table; a row with no entry in comments gets an
// empty last field.
TextTable ShownDiscs::withComments() const
{
    TextTable table;
    table.titles = titles;
    table.titles << QStringLiteral("Комментарий");
    table.rows.reserve(rows.size());
    for (qsizetype row = 0; row < rows.size(); ++row)
        table.rows << (QStringList(rows[row]) << comments.value(row));
    table.freeTextColumns = {titleColumn, int(titles.size())};
    return table;
}

namespace catalogue_export {

QString titleLine(const ExportHeading& heading)
{
    // An empty caption or order and an invalid date drop out together with their dash; the name
    // and the count are always there.
    QStringList parts;
    parts << QStringLiteral("Каталог дисков «%1»").arg(heading.catalogueName);
    if (!heading.filterCaption.isEmpty())
        parts << heading.filterCaption;
    if (!heading.order.isEmpty())
        parts << heading.order;
    if (heading.date.isValid())
        parts << ShortDate::toText(heading.date);
    parts << QStringLiteral("Количество дисков: %1").arg(heading.discCount);
    return parts.join(QStringLiteral(" — "));
}

// --- CSV ---------------------------------------------------------------------------

namespace {

// Only the first character decides, so a plain "-5" counts as a formula too.
bool looksLikeFormula(const QString& value)
{
    if (value.isEmpty())
        return false;
    switch (value.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

bool needsQuotes(const QString& value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    // Blanks at either end are quoted because some readers trim them from bare fields. The early
    // return for an empty value also keeps front() and back() valid.
    return value.front().isSpace() || value.back().isSpace();
}

} // namespace

QString csvField(const QString& value, bool guardFormulas)
{
    // The apostrophe goes in before the quoting, so that it ends up inside the quotes: =A1,"x"
    // becomes "'=A1,""x""" in the file.
    QString text = guardFormulas && looksLikeFormula(value) ? QLatin1Char('\'') + value : value;
    if (!needsQuotes(text))
        return text;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

namespace {

// Text gathered into pieces of some 64 KiB, each written to the device as
// UTF-8 when full: memory stays that of one piece however long the file.
class PieceWriter
{
public:
    // The 4096 spare units let a usual row run past the piece limit without the buffer growing.
    explicit PieceWriter(QIODevice& out) : out_(out) { text_.reserve(Piece + 4096); }

    // The writer's own buffer. Callers may keep the reference while the writer lives: flush
    // empties the string but does not replace it.
    QString& text() { return text_; }
    // After a row: writes the piece when full. False once a write failed.
    bool rowDone() { return text_.size() < Piece || flush(); }
    // A short write counts as a failure, and failure is final: ok_ stays false, later text is
    // dropped unwritten and further calls return false. With an empty buffer the call just reports
    // the state so far.
    bool flush()
    {
        if (!text_.isEmpty()) {
            const QByteArray bytes = text_.toUtf8();
            text_.clear();
            ok_ = ok_ && out_.write(bytes) == bytes.size();
        }
        return ok_;
    }
    bool bytes(const QByteArray& raw)
    {
        // Text gathered earlier has to reach the device before the raw bytes, or the order in the
        // file would change.
        flush();
        ok_ = ok_ && out_.write(raw) == raw.size();
        return ok_;
    }

private:
    static constexpr qsizetype Piece = 32768; // UTF-16 units
    QIODevice& out_;
    QString text_;
    bool ok_ = true;
};

// The row function refers to the table and does not copy it, so the table must outlive the result.
// Here it is used up within the same call.
TextRows rowsOf(const TextTable& table)
{
    return {table.titles, table.freeTextColumns, int(table.rows.size()),
            [&table](int row) { return table.rows[row]; }};
}

QByteArray bytesOf(const std::function<bool(QIODevice&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer); // memory does not fail to take a write
    return bytes;
}

} // namespace

bool writeCsv(QIODevice& out, const TextRows& rows, const CsvOptions& options)
{
    PieceWriter writer(out);
    // The mark has to be the first bytes of the file, so it is written before the title record is
    // gathered.
    if (options.byteOrderMark && !writer.bytes(QByteArrayLiteral("\xEF\xBB\xBF")))
        return false;
    QString& text = writer.text();
    auto record = [&](const QStringList& fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += csvField(fields[i], options.guardFormulas);
        }
        // The last record gets its CR LF as well.
        text += QLatin1String("\r\n");
        return writer.rowDone();
    };
    if (!record(rows.titles))
        return false;
    for (int row = 0; row < rows.rowCount; ++row) {
        if (!record(rows.row(row)))
            return false;
    }
    // Sends the last, partly filled piece. A short table never fills one, so all its text goes out
    // here.
    return writer.flush();
}

QByteArray csv(const TextTable& table, const CsvOptions& options)
{
    return bytesOf([&](QIODevice& out) { return writeCsv(out, rowsOf(table), options); });
}

// --- HTML --------------------------------------------------------------------------

QString htmlEscaped(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size() + value.size() / 8);
    // One pass over the source characters, so an ampersand that an escape brings in is not escaped
    // again: a<b & c gives a&lt;b &amp; c.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        case '\'':
            escaped += QLatin1String("&#39;");
            break;
        case '\r':
            // CR LF and a lone CR are one line break, as a browser reads them.
            if (i + 1 >= value.size() || value[i + 1] != u'\n')
                escaped += QLatin1Char('\n');
            break;
        default:
            // Other control characters are not allowed in a page's text.
            if (c.unicode() < 0x20 && c != u'\n' && c != u'\t')
                escaped += QChar(QChar::ReplacementCharacter);
            else
                escaped += c;
        }
    }
    return escaped;
}

QByteArray html(const TextTable& table, const QString& titleLine)
{
    return bytesOf([&](QIODevice& out) { return writeHtml(out, rowsOf(table), titleLine); });
}

bool writeHtml(QIODevice& out, const TextRows& table, const QString& titleLine)
{
    // Escaped once for both places it is used, the page's title and its heading.
    const QString title = htmlEscaped(titleLine);
    PieceWriter writer(out);
    QString& page = writer.text();
    page += QLatin1String("<!DOCTYPE html>\n"
                          "<html lang=\"ru\">\n"
                          "<head>\n"
                          "<meta charset=\"utf-8\">\n"
                          // Nothing is loaded and nothing runs, whatever a value holds.
                          "<meta http-equiv=\"Content-Security-Policy\" "
                          "content=\"default-src 'none'; style-src 'unsafe-inline'\">\n");
    page += QLatin1String("<title>") + title + QLatin1String("</title>\n");
    page += QLatin1String("<style>\n"
                          "body { font-family: sans-serif; margin: 1em; }\n"
                          "h1 { font-size: 1.2em; }\n"
                          "table { border-collapse: collapse; width: 100%; }\n"
                          // Lines break between words only, so a column is
                          // never narrower than its longest word or date; a
                          // title or comment may break a word too long for it.
                          "th, td { border: 1px solid #999; padding: 2px 6px; vertical-align: top; "
                          "white-space: pre-wrap; overflow-wrap: normal; }\n"
                          "td.text { overflow-wrap: anywhere; min-width: 10em; }\n"
                          "th { background: #eee; }\n"
                          "thead { display: table-header-group; }\n"
                          "</style>\n"
                          "</head>\n"
                          "<body>\n");
    page += QLatin1String("<h1>") + title + QLatin1String("</h1>\n<table>\n<thead>\n<tr>");
    for (const QString& heading : table.titles)
        page += QLatin1String("<th>") + htmlEscaped(heading) + QLatin1String("</th>");
    page += QLatin1String("</tr>\n</thead>\n<tbody>\n");
    for (int at = 0; at < table.rowCount; ++at) {
        // The row is fetched once and kept for its cells, since each call of row may build the
        // list anew.
        const QStringList row = table.row(at);
        page += QLatin1String("<tr>");
        for (qsizetype column = 0; column < row.size(); ++column)
            page +=
                QLatin1String(table.freeTextColumns.contains(int(column)) ? "<td class=\"text\">"
                                                                          : "<td>") +
                htmlEscaped(row[column]) + QLatin1String("</td>");
        page += QLatin1String("</tr>\n");
        // Checked after each row, so a full disk ends the work early and no further rows are
        // fetched.
        if (!writer.rowDone())
            return false;
    }
    page += QLatin1String("</tbody>\n</table>\n</body>\n</html>\n");
    return writer.flush();
}

// --- Files -------------------------------------------------------------------------

Format formatFor(const QString& path)
{
    // Only the part after the last dot counts, in either case: discs.HTM is a page, while
    // discs.html.txt and a name without a dot are CSV.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm") ? Format::Html
                                                                             : Format::Csv;
}

namespace {

QString causeOf(const QString& path, int error)
{
    // Looks at the path first, because a wrong folder explains more than an error number. Then the
    // number is tried, and only if it says nothing do the permissions decide. The checks run after
    // the failure, so they describe the disk as it is at that moment.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (file.isDir())
        return QStringLiteral("под этим именем уже есть папка");
    if (!folder.exists())
        return QStringLiteral("папка «%1» не существует").arg(folder.absoluteFilePath());
    if (!folder.isDir())
        return QStringLiteral("«%1» не папка").arg(folder.absoluteFilePath());
    switch (error) {
    case ENOSPC:
        return QStringLiteral("на диске не осталось места");
    case EDQUOT:
        return QStringLiteral("исчерпана дисковая квота");
    case EFBIG:
        return QStringLiteral("файл больше, чем позволено в этой системе");
    case EROFS:
        return QStringLiteral("диск открыт только для чтения");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в папку «%1»").arg(folder.absoluteFilePath());
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    default:
        break;
    }
    if (file.exists() && !file.isWritable())
        return QStringLiteral("файл защищён от записи");
    if (!folder.isWritable())
        return QStringLiteral("нет прав на запись в папку «%1»").arg(folder.absoluteFilePath());
    return QStringLiteral("запись не удалась");
}

[[noreturn]] void failed(const QString& path, int error)
{
    // Permission covers a read-only disk as well; the other errors, an unknown 0 among them, count
    // as InputOutput.
    const StoreError::Kind kind = error == EACCES || error == EPERM || error == EROFS
                                      ? StoreError::Kind::Permission
                                      : StoreError::Kind::InputOutput;
    throw StoreError(kind, QStringLiteral("Не удалось сохранить файл %1: %2.")
                               .arg(QFileInfo(path).fileName(), causeOf(path, error)));
}

} // namespace

void writeFile(const QString& path, const QByteArray& bytes)
{
    writeFile(path, [&bytes](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

void writeFile(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    // Refused before a temporary file is made. The 0 does no harm, as causeOf recognises the
    // folder by itself.
    if (QFileInfo(path).isDir())
        failed(path, 0);
    QSaveFile file(path);
    // Cleared before each step, since a successful call does not reset errno and an older error
    // would be reported as the cause.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        failed(path, errno);
    errno = 0;
    if (!write(file)) {
        // Saved first, because cancelWriting may make system calls that change errno.
        const int error = errno;
        file.cancelWriting();
        failed(path, error);
    }
    errno = 0;
    // Only here does the new file take the place of the old one. Buffered bytes may be written as
    // late as this, so a full disk can still show up now.
    if (!file.commit())
        failed(path, errno);
}

} // namespace catalogue_export
} // namespace korvel
