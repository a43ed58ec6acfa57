#include "store/CatalogueStatements.h"

#include <QStringList>

#include "store/SqlText.h"

namespace korvel::records {

using sql::quote;

namespace {

QString whereTitle(const QString& title)
{
    return QStringLiteral(" where nam=") + quote(title);
}

QString returnDate(const std::optional<QDate>& date)
{
    return date ? quote(*date) : QStringLiteral("NULL");
}

} // namespace

QString distinctValues(const QString& table, const QString& column)
{
    return QStringLiteral("select distinct ") + column + QStringLiteral(" from ") + table;
}

QString titleCount(const QString& table, const QString& title)
{
    return QStringLiteral("select count (1) from ") + table + QStringLiteral(" where nam = ") +
           quote(title);
}

QString insertDisc(const QString& table, const NewDisc& disc)
{
    QString columns = QStringLiteral("nam, typ, gen, own, wher, dat");
    QStringList values{quote(disc.title), quote(disc.type), quote(disc.genre),
                       quote(disc.owner), quote(disc.user), quote(disc.recorded)};
    if (disc.returnBy) {
        columns += QStringLiteral(", dat2");
        values << quote(*disc.returnBy);
    }
    if (!disc.comment.isEmpty()) {
        columns += QStringLiteral(", comm");
        values << quote(disc.comment);
    }
    return QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns +
           QStringLiteral(") values(") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString updateDisc(const QString& table, const EditedDisc& disc)
{
    QString text = QStringLiteral("update ") + table + QStringLiteral(" set nam=") +
                   quote(disc.title) + QStringLiteral(", typ=") + quote(disc.type) +
                   QStringLiteral(", gen=") + quote(disc.genre) + QStringLiteral(", own=") +
                   quote(disc.owner) + QStringLiteral(", wher=") + quote(disc.user) +
                   QStringLiteral(", dat=") + quote(disc.recorded) + QStringLiteral(", dat2=") +
                   returnDate(disc.returnBy);
    // An emptied comment is written as the empty text; a row that never had
    // one is left without one.
    if (!disc.comment.isEmpty() || disc.hadComment)
        text += QStringLiteral(", comm=") + quote(disc.comment);
    return text + whereTitle(disc.key);
}

QString giveDisc(const QString& table, const QString& title, const QString& holder,
                 const QDate& today, const std::optional<QDate>& returnBy)
{
    return QStringLiteral("update ") + table + QStringLiteral(" set dat=") + quote(today) +
           QStringLiteral(", dat2=") + returnDate(returnBy) + QStringLiteral(", wher=") +
           quote(holder) + whereTitle(title);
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
