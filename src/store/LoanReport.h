// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "store/LoanHistory.h"

namespace korvel::loans {

// Which loans the history window shows. Every condition set must hold; the two
// states («Не возвращены», «Возвращены с опозданием») admit a loan in either.
struct LoanFilter
{
    std::optional<QString> title; // one disc's loans
    QString holder;               // "" for everyone
    std::optional<QDate> from;    // given on or after
    std::optional<QDate> to;      // given on or before
    bool notReturned = false;
    bool returnedLate = false;

    bool accepts(const Loan& loan) const;
};

// The indexes of the loans the filter admits, in the history's order.
std::vector<int> shownLoans(const std::vector<Loan>& loans, const LoanFilter& filter);

struct LoanTotals
{
    int loans = 0;
    int late = 0;     // returned late, or still out past the due date
    int longest = -1; // index of the longest loan; -1 when none
    qint64 longestDays = 0;
};

LoanTotals totalsOf(const std::vector<Loan>& loans, const std::vector<int>& shown,
                    const QDate& today);

// «Выдач: 3, с опозданием: 1, самая долгая: 40 дн. — «Alien» у Бориса»
QString totalsLine(const std::vector<Loan>& loans, const LoanTotals& totals);

// The history window's columns, and one loan as the texts it shows.
QStringList loanColumnTitles();
// deleted: the disc is no longer in the catalogue.
QStringList loanCells(const Loan& loan, bool deleted, const QDate& today);

// The distinct holders, in the order they first lent a disc.
QStringList holdersOf(const std::vector<Loan>& loans);

} // namespace korvel::loans
