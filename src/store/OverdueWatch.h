// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <vector>

#include "store/CalendarExport.h"

namespace korvel {

class Connection;

namespace loans {

// The lent discs whose return date has passed (before today), as the filter
// «Просроченные диски» counts them. Throws StoreError.
std::vector<calendar_export::DueLoan> overdueLoans(Connection& connection, const QString& table,
                                                   const QDate& today);

// Which overdue discs the desktop has not been told of today: each disc once a
// day, however often the program looks.
class OverdueWatch
{
public:
    std::vector<calendar_export::DueLoan>
    untold(const std::vector<calendar_export::DueLoan>& overdue, const QDate& today);

private:
    QDate day_;
    QSet<QString> told_;
};

struct Notice
{
    QString summary;
    QString body;
};

// «Диск не возвращён вовремя» with the disc, or the count and a line a disc.
Notice noticeOf(const std::vector<calendar_export::DueLoan>& overdue);

} // namespace loans
} // namespace korvel
