// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/LoanTableModel.h"

#include <QCollator>
#include <QFont>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace korvel {

namespace {

// Feeds a table view from two layers: loans_ keeps the whole history, and shown_ keeps indexes
// into it for the loans that pass the filter, in display order. A row number must therefore go
// through shown_ before it reaches a loan. setLoans and setFilter rebuild shown_ and then call
// applyOrder, so the chosen sorting survives both, while sort only reorders what is there. The
// column order matters: applyOrder treats everything up to Owner as text, and data passes the
// column number straight to the cells from loanCells.
enum Column { Title, Holder, Owner, Out, Due, Back, Days, ColumnCount };

qint64 dayNumber(const std::optional<QDate>& date)
{
    // No date sorts first, as the grid puts empty values first.
    return date && date->isValid() ? date->toJulianDay() : std::numeric_limits<qint64>::min();
}

} // namespace

LoanTableModel::LoanTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void LoanTableModel::setLoans(std::vector<loans::Loan> loans, QSet<QString> catalogueTitles,
                              const QDate& today)
{
    beginResetModel();
    loans_ = std::move(loans);
    titles_ = std::move(catalogueTitles);
    // Lateness and day counts are measured from this date, which stays fixed until the next
    // setLoans.
    today_ = today;
    // The indexes are only good for the list they were made from, so they are rebuilt after loans_
    // is replaced and before the reset ends and views read again.
    shown_ = loans::shownLoans(loans_, filter_);
    applyOrder();
    endResetModel();
}

void LoanTableModel::setFilter(const loans::LoanFilter& filter)
{
    beginResetModel();
    filter_ = filter;
    // Filtering starts from the full history, not from the rows now shown, so a wider filter
    // brings loans back.
    shown_ = loans::shownLoans(loans_, filter_);
    applyOrder();
    endResetModel();
}

loans::LoanTotals LoanTableModel::totals() const
{
    return loans::totalsOf(loans_, shown_, today_);
}

QList<QStringList> LoanTableModel::shownRows() const
{
    QList<QStringList> rows;
    rows.reserve(qsizetype(shown_.size()));
    for (int i : shown_) {
        const loans::Loan& loan = loans_[size_t(i)];
        // These are the same cells, in the same row order, that data gives for display.
        rows << loans::loanCells(loan, isDeleted(loan), today_);
    }
    return rows;
}

int LoanTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so any valid parent has none.
    return parent.isValid() ? 0 : int(shown_.size());
}

int LoanTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LoanTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown_.size()))
        return {};
    const loans::Loan& loan = loans_[size_t(shown_[size_t(index.row())])];
    switch (role) {
    case Qt::DisplayRole:
        // value() gives an empty string for a column past the end instead of failing.
        return loans::loanCells(loan, isDeleted(loan), today_).value(index.column());
    case Qt::FontRole:
        if (isDeleted(loan) && index.column() == Title) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return {};
    case Qt::ToolTipRole:
        // In the title cell the note on a deleted disc wins over lateness; the other cells of that
        // row still tell of a late return.
        if (isDeleted(loan) && index.column() == Title)
            return QStringLiteral("Диска больше нет в каталоге");
        if (loan.isLate(today_))
            return loan.isOpen() ? QStringLiteral("Не возвращён вовремя")
                                 : QStringLiteral("Возвращён с опозданием");
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == Days)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant LoanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Numbers count positions from 1 and do not belong to loans, so they stay in place when the
    // rows are sorted.
    if (orientation == Qt::Vertical)
        return section + 1;
    return loans::loanColumnTitles().value(section);
}

void LoanTableModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    sortColumn_ = column;
    sortOrder_ = order;
    applyOrder();
    emit layoutChanged();
}

void LoanTableModel::applyOrder()
{
    // With no valid sort column, shown_ keeps the order it has.
    if (sortColumn_ < 0 || sortColumn_ >= ColumnCount)
        return;
    // One key per shown loan, then a stable sort of the indexes: equal keys
    // keep the history's order.
    const bool ascending = sortOrder_ == Qt::AscendingOrder;
    if (sortColumn_ <= Owner) {
        QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<std::pair<QCollatorSortKey, int>> keys;
        keys.reserve(shown_.size());
        for (int i : shown_) {
            const loans::Loan& loan = loans_[size_t(i)];
            const QString& text = sortColumn_ == Title    ? loan.title
                                  : sortColumn_ == Holder ? loan.holder
                                                          : loan.owner;
            keys.emplace_back(collator.sortKey(text), i);
        }
        // Descending order flips the test instead of reversing the result, so loans with equal
        // keys are not turned round. Both tests are strict, as the sort requires.
        std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
            const int c = a.first.compare(b.first);
            return ascending ? c < 0 : c > 0;
        });
        for (size_t n = 0; n < keys.size(); ++n)
            shown_[n] = keys[n].second;
        return;
    }
    std::vector<std::pair<qint64, int>> keys;
    keys.reserve(shown_.size());
    for (int i : shown_) {
        const loans::Loan& loan = loans_[size_t(i)];
        qint64 key = 0;
        switch (sortColumn_) {
        case Out:
            key = dayNumber(loan.out);
            break;
        case Due:
            key = dayNumber(loan.due);
            break;
        // Ascending order puts open loans at the bottom, descending order at the top.
        case Back:
            // Loans still out come last, after every return date.
            key = loan.back ? dayNumber(loan.back) : std::numeric_limits<qint64>::max();
            break;
        // Only Days is left for this branch. A column added after Owner without its own case would
        // be sorted by days too.
        default:
            key = loan.days(today_);
            break;
        }
        keys.emplace_back(key, i);
    }
    // Keys are compared, never subtracted: they can be the smallest and the largest qint64, whose
    // difference would overflow.
    std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    for (size_t n = 0; n < keys.size(); ++n)
        shown_[n] = keys[n].second;
}

} // namespace korvel
