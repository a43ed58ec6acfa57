// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QSet>
#include <vector>

#include "store/LoanHistory.h"
#include "store/LoanReport.h"

namespace korvel {

// The loans the history window shows: the history read once, the filter's
// choice of them, and the order a click on a column title asks for.
class LoanTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit LoanTableModel(QObject* parent = nullptr);

    void setLoans(std::vector<loans::Loan> loans, QSet<QString> catalogueTitles,
                  const QDate& today);
    void setFilter(const loans::LoanFilter& filter);

    const std::vector<loans::Loan>& loans() const { return loans_; }
    const std::vector<int>& shown() const { return shown_; }
    loans::LoanTotals totals() const;
    bool isDeleted(const loans::Loan& loan) const { return !titles_.contains(loan.title); }

    // The shown loans as the window's texts, in the shown order.
    QList<QStringList> shownRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void applyOrder();

    std::vector<loans::Loan> loans_;
    QSet<QString> titles_;
    QDate today_;
    loans::LoanFilter filter_;
    std::vector<int> shown_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace korvel
