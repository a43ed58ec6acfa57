// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LoanReport.h"

#include "store/engine/ShortDate.h"

namespace korvel::loans {

namespace {

// An absent date and an invalid one both give an empty text, so a loan without a readable giving
// date shows a blank cell.
QString dateText(const std::optional<QDate>& date)
{
    return date && date->isValid() ? ShortDate::toText(*date) : QString();
}

// Narrower than Loan::isLate, which also counts a disc still out past its due date. A disc
// returned on the due date itself is not late.
bool returnedLate(const Loan& loan)
{
    return loan.back && loan.due && *loan.back > *loan.due;
}

} // namespace

bool LoanFilter::accepts(const Loan& loan) const
{
    if (title && loan.title != *title)
        return false;
    // An empty holder means no condition, whereas the title is optional, so an empty title would
    // still be compared.
    if (!holder.isEmpty() && loan.holder != holder)
        return false;
    if (from && loan.out < *from)
        return false;
    if (to && loan.out > *to)
        return false;
    // With both states set, either is enough. The qualified name is needed because the member flag
    // returnedLate hides the function.
    if (notReturned || returnedLate)
        return (notReturned && loan.isOpen()) || (returnedLate && loans::returnedLate(loan));
    return true;
}

std::vector<int> shownLoans(const std::vector<Loan>& loans, const LoanFilter& filter)
{
    std::vector<int> shown;
    shown.reserve(loans.size());
    for (size_t i = 0; i < loans.size(); ++i) {
        if (filter.accepts(loans[i]))
            shown.push_back(int(i));
    }
    return shown;
}

// The indexes in shown must be valid for loans, as those from shownLoans are for the same list.
LoanTotals totalsOf(const std::vector<Loan>& loans, const std::vector<int>& shown,
                    const QDate& today)
{
    LoanTotals totals;
    totals.loans = int(shown.size());
    for (int i : shown) {
        const Loan& loan = loans[size_t(i)];
        if (loan.isLate(today))
            ++totals.late;
        const qint64 days = loan.days(today);
        // The first loan is taken whatever its length, even 0 days. Later ones must be strictly
        // longer: for 5, 40 and 40 days the second is kept.
        if (totals.longest < 0 || days > totals.longestDays) {
            totals.longest = i;
            totals.longestDays = days;
        }
    }
    return totals;
}

QString totalsLine(const std::vector<Loan>& loans, const LoanTotals& totals)
{
    QString line = QStringLiteral("Выдач: %1, с опозданием: %2").arg(totals.loans).arg(totals.late);
    if (totals.longest >= 0) {
        const Loan& loan = loans[size_t(totals.longest)];
        // Title and holder go in through one arg call, so a "%3" inside a title stays as it is and
        // is not replaced by the holder.
        line += QStringLiteral(", самая долгая: %1 дн. — «%2», %3")
                    .arg(totals.longestDays)
                    .arg(loan.title, loan.holder);
    }
    return line;
}

QStringList loanColumnTitles()
{
    return {QStringLiteral("Название CD"), QStringLiteral("Кому"),
            QStringLiteral("Владелец"),    QStringLiteral("Отдан"),
            QStringLiteral("Вернуть до"),  QStringLiteral("Возвращён"),
            QStringLiteral("Дней")};
}

// The cells follow the order of loanColumnTitles; a column added to one has to be added to the
// other.
QStringList loanCells(const Loan& loan, bool deleted, const QDate& today)
{
    QString title = loan.title;
    if (deleted)
        title += QStringLiteral(" (удалён)");
    // The days stay blank without a valid giving date, because daysTo would give a misleading 0.
    return {title,
            loan.holder,
            loan.owner,
            dateText(loan.out),
            dateText(loan.due),
            loan.back ? dateText(loan.back) : QStringLiteral("не возвращён"),
            loan.out.isValid() ? QString::number(loan.days(today)) : QString()};
}

// The set answers whether a holder was seen, while the list keeps the order of first appearance,
// which a QSet does not.
QStringList holdersOf(const std::vector<Loan>& loans)
{
    QStringList holders;
    QSet<QString> seen;
    for (const Loan& loan : loans) {
        if (!seen.contains(loan.holder)) {
            seen.insert(loan.holder);
            holders << loan.holder;
        }
    }
    return holders;
}

} // namespace korvel::loans
