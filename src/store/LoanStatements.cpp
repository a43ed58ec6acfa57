// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LoanStatements.h"

#include <QStringList>

#include "store/SqlText.h"

namespace korvel::loans {

using sql::quote;

namespace {

// Gives an assignable value even without a date, so changeDue can clear a due date.
QString date(const std::optional<QDate>& day)
{
    return day ? quote(*day) : QStringLiteral("NULL");
}

QString whereTitle(const QString& title)
{
    return QStringLiteral(" where nam=") + quote(title);
}

// Begins with "and", so it has to follow whereTitle. A missing back date is the one mark of an
// open loan.
QString stillOut()
{
    return QStringLiteral(" and dat_back is null");
}

} // namespace

QString historyTableFor(const QString& catalogueTable)
{
    const qsizetype dot = catalogueTable.lastIndexOf(QLatin1Char('.'));
    // The suffix goes before the last dot: "my.discs.dbf" gives "my.discs_loans.dbf". With no dot,
    // or with the dot as the first character, there is no name to split and the suffix goes at the
    // end: "discs" gives "discs_loans".
    if (dot <= 0)
        return catalogueTable + QStringLiteral("_loans");
    return catalogueTable.left(dot) + QStringLiteral("_loans") + catalogueTable.mid(dot);
}

// loansFrom looks these six columns up by name and reports the table as damaged if one is absent,
// so the names must change in both places.
QString createHistory(const QString& history, const QString& catalogue)
{
    return QStringLiteral("create table ") + history +
           QStringLiteral(" (NAM char(100), WHO char(100), OWN char(100), DAT_OUT date, "
                          "DAT_DUE date, DAT_BACK date) codepage from ") +
           catalogue;
}

// Columns and values grow in pairs, so the two lists stay in step. A missing date leaves its
// column out of the statement: a loan with neither date names four columns, a finished one with a
// due date names six.
QString insertLoan(const QString& history, const LoanEntry& loan)
{
    QStringList columns{QStringLiteral("nam"), QStringLiteral("who"), QStringLiteral("own"),
                        QStringLiteral("dat_out")};
    QStringList values{quote(loan.title), quote(loan.holder), quote(loan.owner), quote(loan.out)};
    if (loan.due) {
        columns << QStringLiteral("dat_due");
        values << quote(*loan.due);
    }
    if (loan.back) {
        columns << QStringLiteral("dat_back");
        values << quote(*loan.back);
    }
    return QStringLiteral("insert into ") + history + QStringLiteral(" (") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") values(") +
           values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString openLoanCount(const QString& history, const QString& title)
{
    return QStringLiteral("select count (1) from ") + history + whereTitle(title) + stillOut();
}

// Loans already closed keep their back date, because the condition leaves them out; all open ones
// of the title get the same day.
QString closeLoans(const QString& history, const QString& title, const QDate& back)
{
    return QStringLiteral("update ") + history + QStringLiteral(" set dat_back=") + quote(back) +
           whereTitle(title) + stillOut();
}

QString changeDue(const QString& history, const QString& title, const std::optional<QDate>& due)
{
    return QStringLiteral("update ") + history + QStringLiteral(" set dat_due=") + date(due) +
           whereTitle(title) + stillOut();
}

// Has no condition on the back date, so the finished loans follow the disc to its new title along
// with the open one.
QString renameLoans(const QString& history, const QString& from, const QString& to)
{
    return QStringLiteral("update ") + history + QStringLiteral(" set nam=") + quote(to) +
           whereTitle(from);
}

QString clearHistory(const QString& history)
{
    return QStringLiteral("delete * from ") + history;
}

QString everyLoan(const QString& history)
{
    return QStringLiteral("select * from ") + history;
}

QString loansOfTitle(const QString& history, const QString& title)
{
    return QStringLiteral("select * from ") + history + whereTitle(title);
}

} // namespace korvel::loans
