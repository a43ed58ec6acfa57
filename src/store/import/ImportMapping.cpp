// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/import/ImportMapping.h"

#include <QRegularExpression>

namespace korvel::import {

using schema::Field;

// Matches a source's column titles to the catalogue's fields and turns date texts into dates.
// Titles on both sides go through folded(), so fieldForTitle() needs only an exact lookup in the
// table that synonyms() builds on first use from the catalogue's own names and a list of common
// words. guessMapping() applies that lookup to each title, or goes by position when there are
// none. importedDate() stands apart from the mapping: it tries one fixed form first and falls back
// to patterns.
QString fieldTitle(Field field)
{
    if (field == Field::Comm)
        return QStringLiteral("Комментарий");
    QString name = schema::fieldName(field);
    for (const schema::GridColumn& column : schema::GridColumns) {
        if (name == QLatin1String(column.field))
            return QString::fromUtf8(column.title);
    }
    return name;
}

namespace {

// Letters and digits only, lower case, «ё» as «е».
QString folded(const QString& title)
{
    // «Due date:» becomes "duedate". Lowering the case first means «Ё» is caught by the same test
    // as «ё».
    QString key;
    for (const QChar c : title.toLower()) {
        if (c.isLetterOrNumber())
            key += c == u'ё' ? u'е' : c;
    }
    return key;
}

struct Synonyms
{
    Field field;
    QStringList titles;
};

// Built once and then shared. The titles are stored already folded, so a key must be folded too
// before it is looked up. The order of entries matters only if two of them hold the same word: the
// earlier one wins.
const std::array<Synonyms, schema::TableColumnCount>& synonyms()
{
    static const std::array<Synonyms, schema::TableColumnCount> table = [] {
        auto list = std::to_array<Synonyms>({
            Synonyms{Field::Nam,
                     {"название", "название диска", "наименование", "диск", "альбом", "title",
                      "name", "album", "disc", "disk", "cd", "dvd"}},
            Synonyms{Field::Typ, {"тип диска", "носитель", "формат", "type", "media", "format"}},
            Synonyms{Field::Gen, {"жанры", "категория", "genre", "genres", "category"}},
            Synonyms{Field::Own, {"хозяин", "owner", "owned by"}},
            Synonyms{Field::Wher,
                     {"у кого", "где", "кому отдан", "holder", "lent to", "loaned to", "borrower",
                      "borrowed by", "location", "where"}},
            Synonyms{Field::Dat,
                     {"дата", "date", "recorded", "date recorded", "date added", "added",
                      "modified", "changed", "last modified"}},
            Synonyms{Field::Dat2,
                     {"вернуть до", "срок возврата", "due", "due date", "return date", "return by",
                      "returned by"}},
            Synonyms{Field::Comm,
                     {"комментарии", "примечание", "примечания", "описание", "заметки", "comment",
                      "comments", "notes", "note", "description", "remarks", "memo"}},
        });
        // One entry per column: a std::array<..., N> would pad a short list.
        static_assert(std::tuple_size_v<decltype(list)> == schema::TableColumnCount);
        // Korvel's own names and titles come first.
        for (Synonyms& entry : list) {
            entry.titles.prepend(fieldTitle(entry.field));
            entry.titles.prepend(schema::fieldName(entry.field));
            for (QString& title : entry.titles)
                title = folded(title);
        }
        return list;
    }();
    return table;
}

} // namespace

std::optional<Field> fieldForTitle(const QString& title)
{
    const QString key = folded(title);
    // A title made only of blanks or punctuation, such as "---", folds to nothing and names no
    // field.
    if (key.isEmpty())
        return std::nullopt;
    for (const Synonyms& entry : synonyms()) {
        if (entry.titles.contains(key))
            return entry.field;
    }
    return std::nullopt;
}

ImportMapping guessMapping(const QStringList& titles, bool titled)
{
    ImportMapping mapping;
    if (!titled) {
        // Relies on the values of Field following the catalogue's column order, as they index this
        // array. Three source columns fill the first three fields and leave the others at -1;
        // source columns beyond the catalogue's count are ignored.
        for (int c = 0; c < int(titles.size()) && c < schema::TableColumnCount; ++c)
            mapping.columns[std::size_t(c)] = c;
        return mapping;
    }
    for (int c = 0; c < int(titles.size()); ++c) {
        const auto field = fieldForTitle(titles[c]);
        // The first title to name a field keeps it: with "Title" and "Name" both naming the disc's
        // title, column 0 is used and column 1 stays unmapped.
        if (field && mapping[*field] < 0)
            mapping[*field] = c;
    }
    return mapping;
}

namespace {

// "dd.mm.yyyy" in ASCII digits, the form Korvel's own export and most Russian
// spreadsheets write, read without the patterns below; none when the text has
// another form.
std::optional<QDate> dayMonthYear(QStringView value)
{
    if (value.size() != 10 || value[2] != u'.' || value[5] != u'.')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const qsizetype starts[3] = {0, 3, 6};
    const qsizetype lengths[3] = {2, 2, 4};
    for (int p = 0; p < 3; ++p) {
        for (qsizetype i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            const char16_t c = value[i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            // "05.03.2024" builds up 5, 3 and 2024.
            parts[p] = parts[p] * 10 + (c - u'0');
        }
    }
    return QDate(parts[2], parts[1], parts[0]); // invalid when no such day
}

} // namespace

std::optional<QDate> importedDate(const QString& text, const QDate& today)
{
    // A text of this form ends here even when the day does not exist: "31.02.2024" returns an
    // optional holding an invalid QDate, so callers have to test isValid() as well as has_value().
    if (const std::optional<QDate> plain = dayMonthYear(QStringView(text).trimmed()))
        return plain;
    QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    // A time after the date ("2024-05-01 12:30", "2024-05-01T12:30:00").
    static const QRegularExpression time(
        QStringLiteral("[ T]\\d{1,2}:\\d{2}(:\\d{2}(\\.\\d+)?)?$"));
    // The time has to go first because the patterns below are anchored at both ends. Anything
    // after the time, as in "2024-05-01T12:30Z", keeps it from being removed, and the text is then
    // reported as an invalid date.
    value.remove(time);
    // The \2 demands the same separator twice, so "1.5/2024" is no date. The day comes first
    // whatever the separator: 5/6/2024 is the 5th of June.
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})([./-])(\\d{1,2})\\2(\\d{4}|\\d{2})$"));
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    int day = 0;
    int month = 0;
    int year = 0;
    if (const auto m = dayFirst.match(value); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(3).toInt();
        year = m.captured(4).toInt();
        if (m.captured(4).size() == 2) {
            year += 2000;
            // With today in 2024 the limit is 2034: "34" gives 2034, while "35" gives 2035 and
            // drops back to 1935.
            if (year > today.year() + 10)
                year -= 100;
        }
    } else if (const auto y = yearFirst.match(value); y.hasMatch()) {
        year = y.captured(1).toInt();
        month = y.captured(2).toInt();
        day = y.captured(3).toInt();
    } else if (const auto p = packed.match(value); p.hasMatch()) {
        year = p.captured(1).toInt();
        month = p.captured(2).toInt();
        day = p.captured(3).toInt();
    } else {
        // An invalid date rather than nullopt, which is kept for blank text, so that a caller can
        // tell a wrong date from a missing one.
        return QDate();
    }
    return QDate(year, month, day); // invalid when no such day
}

} // namespace korvel::import
