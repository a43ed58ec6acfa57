// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LoanStatistics.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>

#include "store/CatalogueSchema.h"
#include "store/LoanHistory.h"
#include "store/QueryStatement.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

namespace korvel::loans {

namespace {

using schema::Field;

// The number of genres that keep a bar of their own when the rest are joined.
constexpr int LargestGenres = 10;
// The months in the chart of loans, the current one included.
constexpr int Months = 24;

// Needed before counting and comparing: "Rock" with padding and "Rock" without it would otherwise
// make two bars, and a padded holder would not equal its owner.
QString trimmed(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// Counts values in the order they first come, then orders them largest
// first, equal counts by the locale's collation.
class Tally
{
public:
    void add(const QString& value)
    {
        const auto found = index_.constFind(value);
        if (found != index_.constEnd()) {
            // The hash stores positions, not pointers, so they stay right when the vector grows
            // and moves its bars.
            ++bars_[size_t(*found)].count;
            return;
        }
        index_.insert(value, int(bars_.size()));
        // The key stays the empty value while the bar shows the label, so empty values are counted
        // together.
        bars_.push_back({value.isEmpty() ? emptyLabel() : value, 1});
    }

    std::vector<Bar> largestFirst() const
    {
        std::vector<Bar> bars = bars_;
        QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
        // Labels the collator holds equal keep the order in which they were first counted, thanks
        // to the stable sort.
        std::stable_sort(bars.begin(), bars.end(), [&](const Bar& a, const Bar& b) {
            if (a.count != b.count)
                return a.count > b.count;
            return collator.compare(a.label, b.label) < 0;
        });
        return bars;
    }

private:
    QHash<QString, int> index_;
    std::vector<Bar> bars_;
};

} // namespace

QString emptyLabel()
{
    return QStringLiteral("(не указано)");
}

QString othersLabel()
{
    return QStringLiteral("Прочие");
}

// Goes through the catalogue once, filling all the tallies, then reads the history for the monthly
// chart. A StoreError from the catalogue goes to the caller, while one from the history only
// leaves that chart at zero.
CatalogueStatistics gatherStatistics(Connection& connection, const QString& table,
                                     const QDate& today)
{
    CatalogueStatistics stats;
    stats.byType.title = QStringLiteral("Диски по типу");
    stats.byGenre.title = QStringLiteral("Диски по жанру");
    stats.byOwner.title = QStringLiteral("Диски по владельцу");
    stats.whereNow.title = QStringLiteral("Где диски сейчас");
    stats.overdue.title = QStringLiteral("Просрочены сейчас");
    stats.perMonth.title = QStringLiteral("Выдачи по месяцам за два года");

    Query query(connection);
    openStatement(query, QStringLiteral("select * from ") + table);
    const int typ = query.columnIndex(schema::fieldName(Field::Typ));
    const int gen = query.columnIndex(schema::fieldName(Field::Gen));
    const int own = query.columnIndex(schema::fieldName(Field::Own));
    const int wher = query.columnIndex(schema::fieldName(Field::Wher));
    const int dat2 = query.columnIndex(schema::fieldName(Field::Dat2));
    Tally types, genres, owners, holders, overdue;
    int home = 0;
    int lent = 0;
    stats.discs = query.rowCount();
    for (int row = 0; row < stats.discs; ++row) {
        types.add(trimmed(query.value(row, typ)));
        genres.add(trimmed(query.value(row, gen)));
        const QString owner = trimmed(query.value(row, own));
        const QString holder = trimmed(query.value(row, wher));
        owners.add(owner);
        // At home is where the program counts it so: the holder is the owner.
        if (holder == owner) {
            // A row counts either as home or as lent, so the two always add up to the number of
            // discs.
            ++home;
        } else {
            ++lent;
            holders.add(holder);
        }
        // Overdue as the filter «Просроченные диски» finds it: a return date before today.
        const auto due = ShortDate::parse(query.value(row, dat2));
        // Tested outside the branch above, so the date alone decides here, not whether the disc is
        // lent. A disc due today is not overdue yet.
        if (due && *due < today)
            overdue.add(holder);
    }
    query.close();

    stats.byType.bars = types.largestFirst();
    stats.byOwner.bars = owners.largestFirst();
    std::vector<Bar> genreBars = genres.largestFirst();
    // Eleven genres are all shown, since joining would replace a single bar with another. With
    // twelve, the ten largest stay and the last two are added up into one.
    if (int(genreBars.size()) > LargestGenres + 1) {
        int others = 0;
        // The sum must be taken before the resize drops these bars.
        for (size_t i = LargestGenres; i < genreBars.size(); ++i)
            others += genreBars[i].count;
        genreBars.resize(LargestGenres);
        genreBars.push_back({othersLabel(), others});
    }
    stats.byGenre.bars = std::move(genreBars);
    stats.whereNow.bars = {{QStringLiteral("Дома"), home}, {QStringLiteral("Отданы"), lent}};
    // The holders' bars split up the lent count shown just before them, so they are not to be
    // added to it.
    for (const Bar& bar : holders.largestFirst())
        stats.whereNow.bars.push_back(bar);
    stats.overdue.bars = overdue.largestFirst();

    const QDate thisMonth(today.year(), today.month(), 1);
    // Going back 23 months makes 24 with the current one: for a day in March 2024 the chart starts
    // at 1 April 2022. Starting from day 1 keeps the month arithmetic free of short months.
    const QDate firstMonth = thisMonth.addMonths(-(Months - 1));
    std::vector<int> perMonth(Months, 0);
    try {
        for (const Loan& loan : readLoans(connection, table)) {
            // Leaves out loans without a valid giving date, those before the chart begins and
            // those dated after today.
            if (!loan.out.isValid() || loan.out < firstMonth || loan.out > today)
                continue;
            // Months since the first one: with April 2022 first, a loan of March 2024 gives (2024
            // - 2022) * 12 + 3 - 4 = 23, the last bar.
            const int month =
                (loan.out.year() - firstMonth.year()) * 12 + loan.out.month() - firstMonth.month();
            if (month >= 0 && month < Months)
                ++perMonth[size_t(month)];
        }
    } catch (const StoreError& error) {
        // The catalogue's own pictures stand; the window says why this one is empty.
        stats.historyProblem = error.text();
    }
    // Runs after a failed read too, so the chart has its 24 labelled bars in either case, then all
    // at zero.
    for (int m = 0; m < Months; ++m)
        stats.perMonth.bars.push_back(
            {firstMonth.addMonths(m).toString(QStringLiteral("MM.yy")), perMonth[size_t(m)]});
    return stats;
}

} // namespace korvel::loans
