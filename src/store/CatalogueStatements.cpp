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
    QStringList columns{col(Field::Nam), col(Field::Typ),  col(Field::Gen),
                        col(Field::Own), col(Field::Wher), col(Field::Dat)};
    QStringList values{quote(disc.title), quote(disc.type), quote(disc.genre),
                       quote(disc.owner), quote(disc.user), quote(disc.recorded)};
    if (disc.returnBy) {
        columns << col(Field::Dat2);
        values << quote(*disc.returnBy);
    }
    if (!disc.comment.isEmpty()) {
        columns << col(Field::Comm);
        values << quote(disc.comment);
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
    for (const schema::TableColumn& column : schema::TableColumns)
        columns << QString::fromLatin1(column.name).toLower();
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
        for (const QString* value :
             {&disc.title, &disc.type, &disc.genre, &disc.owner, &disc.user}) {
            sql::appendQuoted(text, *value);
            text += separator;
        }
        sql::appendQuoted(text, ShortDate::toText(disc.recorded));
        text += separator;
        text += returnDate(disc.returnBy);
        text += separator;
        sql::appendQuoted(text, disc.comment);
        text += QLatin1Char(')');
    }
    return text;
}

QString updateDisc(const QString& table, const EditedDisc& disc)
{
    const QStringList sets{
        assign(Field::Nam, quote(disc.title)),         assign(Field::Typ, quote(disc.type)),
        assign(Field::Gen, quote(disc.genre)),         assign(Field::Own, quote(disc.owner)),
        assign(Field::Wher, quote(disc.user)),         assign(Field::Dat, quote(disc.recorded)),
        assign(Field::Dat2, returnDate(disc.returnBy))};
    QString text = QStringLiteral("update ") + table + QStringLiteral(" set ") +
                   sets.join(QStringLiteral(", "));
    // An emptied comment is written as the empty text; a row that never had
    // one is left without one.
    if (!disc.comment.isEmpty() || disc.hadComment)
        text += QStringLiteral(", ") + assign(Field::Comm, quote(disc.comment));
    return text + whereTitle(disc.key);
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
