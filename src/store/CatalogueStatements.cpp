// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueStatements.h"

#include <QStringList>

#include "store/CatalogueSchema.h"
#include "store/SqlText.h"

namespace korvel::records {

using schema::Field;
using sql::quote;

namespace {

QString col(Field field)
{
    return schema::sqlName(field);
}

QString whereTitle(const QString& title)
{
    return QStringLiteral(" where ") + col(Field::Nam) + QLatin1Char('=') + quote(title);
}

// "name=value", as the changing statements write a column's new value.
QString assign(Field field, const QString& value)
{
    return col(field) + QLatin1Char('=') + value;
}

QString returnDate(const std::optional<QDate>& date)
{
    return date ? quote(*date) : QStringLiteral("NULL");
}

// The switches below name every column and have no default, so a column
// added to the schema stops the build in each statement until it is written.

// The return date and the comment as the single insert writes them: a
// column without a value is left out.
std::optional<QString> returnValue(const NewDisc& disc)
{
    if (disc.returnBy)
        return quote(*disc.returnBy);
    return std::nullopt;
}

std::optional<QString> commentValue(const NewDisc& disc)
{
    if (!disc.comment.isEmpty())
        return quote(disc.comment);
    return std::nullopt;
}

// As the update writes them: no return date is NULL; an emptied comment is
// written as the empty text, and a row that never had one is left without one.
std::optional<QString> returnValue(const EditedDisc& disc)
{
    return returnDate(disc.returnBy);
}

std::optional<QString> commentValue(const EditedDisc& disc)
{
    if (!disc.comment.isEmpty() || disc.hadComment)
        return quote(disc.comment);
    return std::nullopt;
}

// A disc's value of a column as the single insert (NewDisc) or the update
// (EditedDisc) writes it, or none when the statement leaves the column out.
template <typename Disc> std::optional<QString> writtenValue(const Disc& disc, Field field)
{
    switch (field) {
    case Field::Nam:
        return quote(disc.title);
    case Field::Typ:
        return quote(disc.type);
    case Field::Gen:
        return quote(disc.genre);
    case Field::Own:
        return quote(disc.owner);
    case Field::Wher:
        return quote(disc.user);
    case Field::Dat:
        return quote(disc.recorded);
    case Field::Dat2:
        return returnValue(disc);
    case Field::Comm:
        return commentValue(disc);
    }
    return std::nullopt;
}

// The same value as the insert of many discs writes it, every column named.
void appendEveryColumnValue(QString& text, const NewDisc& disc, Field field)
{
    switch (field) {
    case Field::Nam:
        sql::appendQuoted(text, disc.title);
        return;
    case Field::Typ:
        sql::appendQuoted(text, disc.type);
        return;
    case Field::Gen:
        sql::appendQuoted(text, disc.genre);
        return;
    case Field::Own:
        sql::appendQuoted(text, disc.owner);
        return;
    case Field::Wher:
        sql::appendQuoted(text, disc.user);
        return;
    case Field::Dat:
        sql::appendQuoted(text, ShortDate::toText(disc.recorded));
        return;
    case Field::Dat2:
        text += returnDate(disc.returnBy);
        return;
    case Field::Comm:
        sql::appendQuoted(text, disc.comment);
        return;
    }
}

} // namespace

QStringList filterTypes()
{
    return {QStringLiteral("Игры"), QStringLiteral("Софт"), QStringLiteral("Видео"),
            QStringLiteral("Музыка"), QStringLiteral("Аудио CD")};
}

QStringList typeChoices(const QStringList& tableTypes)
{
    QStringList choices = tableTypes;
    for (const QString& type : filterTypes()) {
        if (!choices.contains(type, Qt::CaseInsensitive))
            choices << type;
    }
    return choices;
}

QString whereValue(const QString& whereStart, const QString& value)
{
    return whereStart + quote(value);
}

QString quotedValue(const QString& value)
{
    return quote(value);
}

QString distinctValues(const QString& table, const QString& column)
{
    return QStringLiteral("select distinct ") + column + QStringLiteral(" from ") + table;
}

QString titleCount(const QString& table, const QString& title)
{
    return QStringLiteral("select count (1) from ") + table + QStringLiteral(" where ") +
           col(Field::Nam) + QStringLiteral(" = ") + quote(title);
}

QString insertDisc(const QString& table, const NewDisc& disc)
{
    QStringList columns;
    QStringList values;
    for (const Field field : schema::Fields) {
        if (const auto value = writtenValue(disc, field)) {
            columns << col(field);
            values << *value;
        }
    }
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") values(") +
           values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString insertDiscs(const QString& table, const std::vector<NewDisc>& discs)
{
    if (discs.empty())
        return {};
    QStringList columns;
    for (const Field field : schema::Fields)
        columns << col(field);
    QString text = QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                   columns.join(QStringLiteral(", ")) + QStringLiteral(") values");
    // The whole text's size, found first: a statement of many discs grown by
    // doubling would be copied again and again. Each value takes two quotes
    // and a separator; a date ten characters; a doubled quote is rare enough
    // to leave to growth.
    qsizetype size = text.size();
    for (const NewDisc& disc : discs) {
        size += 4 + 7 * 4 + 2 * 10;
        for (const QString* value :
             {&disc.title, &disc.type, &disc.genre, &disc.owner, &disc.user, &disc.comment})
            size += value->size();
    }
    text.reserve(size);
    const QString separator = QStringLiteral(", ");
    bool first = true;
    for (const NewDisc& disc : discs) {
        text += first ? QStringLiteral("(") : QStringLiteral(", (");
        first = false;
        for (const Field field : schema::Fields) {
            if (field != schema::Fields.front())
                text += separator;
            appendEveryColumnValue(text, disc, field);
        }
        text += QLatin1Char(')');
    }
    return text;
}

QString updateDisc(const QString& table, const EditedDisc& disc)
{
    QStringList sets;
    for (const Field field : schema::Fields) {
        if (const auto value = writtenValue(disc, field))
            sets << assign(field, *value);
    }
    return QStringLiteral("update ") + table + QStringLiteral(" set ") +
           sets.join(QStringLiteral(", ")) + whereTitle(disc.key);
}

QString giveDisc(const QString& table, const QString& title, const QString& holder,
                 const QDate& today, const std::optional<QDate>& returnBy)
{
    return QStringLiteral("update ") + table + QStringLiteral(" set ") +
           assign(Field::Dat, quote(today)) + QStringLiteral(", ") +
           assign(Field::Dat2, returnDate(returnBy)) + QStringLiteral(", ") +
           assign(Field::Wher, quote(holder)) + whereTitle(title);
}

QString returnDisc(const QString& table, const QString& title, const QString& owner,
                   const QDate& today)
{
    return giveDisc(table, title, owner, today, std::nullopt);
}

QString deleteDisc(const QString& table, const QString& title)
{
    return QStringLiteral("delete from ") + table + whereTitle(title);
}

} // namespace korvel::records
