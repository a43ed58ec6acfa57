// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <vector>

namespace korvel {

class Connection;

namespace loans {

// One bar of a picture: what it counts and how many.
struct Bar
{
    QString label;
    int count = 0;
};

struct Chart
{
    QString title;
    std::vector<Bar> bars;
};

// The pictures of «Статистика»: the catalogue as it is now and its loans.
struct CatalogueStatistics
{
    int discs = 0;
    Chart byType;           // largest first
    Chart byGenre;          // the ten largest, then «Прочие»
    Chart byOwner;          // largest first
    Chart whereNow;         // «Дома», «Отданы», then each holder
    Chart overdue;          // discs past their return date, by holder
    Chart perMonth;         // loans given in each of the last 24 months, oldest first
    QString historyProblem; // why the loans per month are missing; "" when read
};

// Reads the catalogue and its history once. Throws StoreError; a history
// that cannot be read leaves the loans per month empty instead.
CatalogueStatistics gatherStatistics(Connection& connection, const QString& table,
                                     const QDate& today);

// The label of a value that is empty in the table.
QString emptyLabel();
// The genres past the ten largest.
QString othersLabel();

} // namespace loans
} // namespace korvel
