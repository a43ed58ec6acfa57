// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/OverdueWatch.h"

#include <QStringList>

#include "store/engine/ShortDate.h"

namespace korvel::loans {

namespace {

// Picks the loans past their return date, holds back those already told of today, and words a list
// of them as one Russian notice. Only OverdueWatch keeps state between calls, the current day and
// the discs told; the other functions work from their arguments alone.
QString discsWord(int n)
{
    const int tens = n % 100;
    const int ones = n % 10;
    // Tested before the last digit: 12 gives «дисков», though 22 gives «диска».
    if (tens >= 11 && tens <= 14)
        return QStringLiteral("дисков");
    if (ones == 1)
        return QStringLiteral("диск");
    if (ones >= 2 && ones <= 4)
        return QStringLiteral("диска");
    return QStringLiteral("дисков");
}

QString lineOf(const calendar_export::DueLoan& loan)
{
    return QStringLiteral("«%1» у %2, вернуть до %3")
        .arg(loan.title, loan.holder, ShortDate::toText(loan.due));
}

} // namespace

std::vector<calendar_export::DueLoan> overdueLoans(Connection& connection, const QString& table,
                                                   const QDate& today)
{
    std::vector<calendar_export::DueLoan> overdue;
    for (calendar_export::DueLoan& loan : calendar_export::dueLoans(connection, table)) {
        if (loan.due < today)
            overdue.push_back(std::move(loan));
    }
    return overdue;
}

std::vector<calendar_export::DueLoan>
OverdueWatch::untold(const std::vector<calendar_export::DueLoan>& overdue, const QDate& today)
{
    // A new day empties the set, so a disc still out is told of again.
    if (today != day_) {
        day_ = today;
        told_.clear();
    }
    std::vector<calendar_export::DueLoan> fresh;
    for (const calendar_export::DueLoan& loan : overdue) {
        // The zero character keeps title "ab" with holder "c" apart from "a" with "bc". The due
        // date is left out, so changing it brings no second notice that day.
        const QString key = loan.title + QChar(0) + loan.holder;
        if (told_.contains(key))
            continue;
        told_.insert(key);
        fresh.push_back(loan);
    }
    return fresh;
}

Notice noticeOf(const std::vector<calendar_export::DueLoan>& overdue)
{
    if (overdue.size() == 1)
        return {QStringLiteral("Диск не возвращён вовремя"), lineOf(overdue.front())};
    QStringList lines;
    for (const calendar_export::DueLoan& loan : overdue)
        lines << lineOf(loan);
    // An empty list also gets here and gives «0 дисков» with an empty body.
    const int n = int(overdue.size());
    return {QStringLiteral("Не возвращены вовремя: %1 %2").arg(n).arg(discsWord(n)),
            lines.join(QLatin1Char('\n'))};
}

} // namespace korvel::loans
