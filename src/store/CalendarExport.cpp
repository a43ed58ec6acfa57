// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CalendarExport.h"

#include <QCryptographicHash>
#include <QHash>

#include "store/CatalogueSchema.h"
#include "store/LoanHistory.h"
#include "store/QueryStatement.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

namespace korvel::calendar_export {

namespace {

using schema::Field;

// Turns the lent rows of a catalogue into iCalendar text. dueLoans matches the table's rows with
// the open loans of the history by title and holder, and calendar writes one to-do for each
// result, with its text from summaryOf and its identifier from uidOf. The summary goes through
// escaped before it joins a line, and each line then goes through folded, which encodes and ends
// it. That order matters, since the line breaks folded adds must stay real ones. Blanks at the end
// of table values are cut before they are compared or used as keys.
QString trimmed(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// 15 May 2024 gives 20240515. The same text goes into the hash of uidOf, so another format here
// would change the identifiers of loans already exported.
QString dateValue(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

std::vector<DueLoan> dueLoans(Connection& connection, const QString& table)
{
    // The open loans tell when each disc went out; a history that cannot be
    // read leaves the record dates to tell it.
    QHash<QString, QDate> givenOn;
    try {
        for (const loans::Loan& loan : loans::readLoans(connection, table)) {
            // The zero character keeps title and holder apart in the key, so "ab" with "c" differs
            // from "a" with "bc". Of two open loans with the same key, the one read later wins.
            if (loan.isOpen())
                givenOn.insert(loan.title + QChar(0) + loan.holder, loan.out);
        }
    } catch (const StoreError&) {
        givenOn.clear();
    }
    Query query(connection);
    // Errors from here on are not caught: without the table there is nothing to export, while a
    // lost history only costs the exact dates.
    openStatement(query, QStringLiteral("select * from ") + table);
    std::vector<DueLoan> due;
    const int nam = query.columnIndex(schema::fieldName(Field::Nam));
    const int own = query.columnIndex(schema::fieldName(Field::Own));
    const int wher = query.columnIndex(schema::fieldName(Field::Wher));
    const int dat = query.columnIndex(schema::fieldName(Field::Dat));
    const int dat2 = query.columnIndex(schema::fieldName(Field::Dat2));
    for (int row = 0; row < query.rowCount(); ++row) {
        const QString holder = trimmed(query.value(row, wher));
        const auto returnBy = ShortDate::parse(query.value(row, dat2));
        // A row without a readable return date has nothing to remind of, and a disc held by its
        // owner is not lent.
        if (!returnBy || holder == trimmed(query.value(row, own)))
            continue;
        DueLoan loan;
        loan.title = trimmed(query.value(row, nam));
        loan.holder = holder;
        loan.due = *returnBy;
        // The row's own date is only the fallback. If that cannot be read either, out stays
        // invalid, which calendar and uidOf both allow for.
        loan.out = givenOn.value(loan.title + QChar(0) + holder,
                                 ShortDate::parse(query.value(row, dat)).value_or(QDate()));
        due.push_back(std::move(loan));
    }
    query.close();
    return due;
}

QString summaryOf(const DueLoan& loan)
{
    // Both values go in with one arg call, so a title that itself contains "%2" is left as it is;
    // two chained calls would put the holder there.
    return QStringLiteral("Вернуть диск «%1» (%2)").arg(loan.title, loan.holder);
}

QString uidOf(const QString& catalogue, const DueLoan& loan)
{
    // The return date is left out on purpose of identity: a loan that is prolonged keeps its
    // identifier. A change of title, holder, catalogue or day given makes a new one. An unknown
    // day counts as an empty part.
    const QString identity = QStringList{catalogue, loan.title, loan.holder,
                                         loan.out.isValid() ? dateValue(loan.out) : QString()}
                                 .join(QChar(0));
    const QByteArray hash =
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(hash) + QStringLiteral("@korvel");
}

QString escaped(const QString& text)
{
    // The text a,b CR LF c becomes a\,b\nc, where \n is a backslash and a letter, so the value
    // stays on one content line.
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' || c == u';' || c == u',') {
            result += u'\\';
            result += c;
        } else if (c == u'\r') {
            // Steps over the LF of a CR LF pair, which would otherwise give a second \n.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            result += QStringLiteral("\\n");
        } else if (c == u'\n') {
            result += QStringLiteral("\\n");
        } else if (c.unicode() < 0x20 && c != u'\t') {
            // Other control characters are not allowed in a text value.
        } else {
            result += c;
        }
    }
    return result;
}

QByteArray folded(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    QByteArray out;
    int length = 0; // octets on the current physical line
    for (qsizetype i = 0; i < bytes.size();) {
        // One character: its lead byte and the continuation bytes after it.
        qsizetype n = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so n grows to its full length, 2
        // for a Cyrillic letter.
        while (i + n < bytes.size() && (uchar(bytes[i + n]) & 0xC0) == 0x80)
            ++n;
        // With 74 octets on the line a Cyrillic letter would make 76, so it moves to the next one.
        // The blank that marks a continued line counts as its first octet, hence length 1.
        if (length + n > 75) {
            out += "\r\n ";
            length = 1;
        }
        out += bytes.mid(i, n);
        length += int(n);
        i += n;
    }
    out += "\r\n";
    return out;
}

QByteArray calendar(const QString& catalogue, const std::vector<DueLoan>& loans,
                    const QDateTime& stamp)
{
    QByteArray out;
    const auto line = [&out](const QString& text) { out += folded(text); };
    line(QStringLiteral("BEGIN:VCALENDAR"));
    line(QStringLiteral("VERSION:2.0"));
    line(QStringLiteral("PRODID:-//Korvel//Каталог дисков//RU"));
    line(QStringLiteral("CALSCALE:GREGORIAN"));
    line(QStringLiteral("METHOD:PUBLISH"));
    const QString dtstamp = stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (const DueLoan& loan : loans) {
        const QString summary = escaped(summaryOf(loan));
        line(QStringLiteral("BEGIN:VTODO"));
        line(QStringLiteral("UID:") + uidOf(catalogue, loan));
        line(QStringLiteral("DTSTAMP:") + dtstamp);
        // The start is left out when the day is unknown or falls after the return date, as a to-do
        // cannot start after it is due.
        if (loan.out.isValid() && loan.out <= loan.due)
            line(QStringLiteral("DTSTART;VALUE=DATE:") + dateValue(loan.out));
        line(QStringLiteral("DUE;VALUE=DATE:") + dateValue(loan.due));
        line(QStringLiteral("SUMMARY:") + summary);
        line(QStringLiteral("STATUS:NEEDS-ACTION"));
        line(QStringLiteral("BEGIN:VALARM"));
        line(QStringLiteral("ACTION:DISPLAY"));
        line(QStringLiteral("DESCRIPTION:") + summary);
        // Nine in the morning of the return date.
        line(QStringLiteral("TRIGGER;RELATED=END:PT9H"));
        line(QStringLiteral("END:VALARM"));
        line(QStringLiteral("END:VTODO"));
    }
    line(QStringLiteral("END:VCALENDAR"));
    return out;
}

} // namespace korvel::calendar_export
