// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/UndoSteps.h"

#include "store/QueryStatement.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/Query.h"
#include "store/engine/ResultSet.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"

#include <QHash>
#include <algorithm>
#include <memory>

namespace korvel::undo {

namespace {

// Builds undo steps for changes to a catalogue table, with the checks and statements that take
// them back. Where old values or row numbers are needed, the caller reads them before the change;
// the builder runs after it and notes the row numbers with a hash of each row's bytes. An action's
// check later compares those hashes with the table, and its apply deletes, recalls or rewrites the
// same records. Actions capture their data by value and receive the query as an argument, so they
// outlive the call that built them. Record numbers are zero-based here and one-based in statements
// and messages.
const QString TitleColumn = QStringLiteral("nam");

// Chops trailing spaces only, on its own copy of the title, so a padded and an unpadded form of
// one title compare equal. Leading spaces stay.
QString trimmedTitle(QString title)
{
    while (title.endsWith(u' '))
        title.chop(1);
    return title;
}

// Hashes the whole raw record, the deletion flag in its first byte included, so marking a row
// deleted or recalling it changes the print just as editing a column does.
std::size_t printOf(const TableData& table, std::uint32_t record)
{
    return qHash(QByteArrayView(table.record(record), table.header().recordLength));
}

// Runs a select of the table and hands its rows (and the version of the table
// they come from, every record included) to read; the query is closed after.
template <typename Read>
void selectRows(Query& query, const QString& table, const QString* title, Read read)
{
    // A null title selects the whole table. A pointer to an empty string is not null and still
    // adds the where line; callers that only need rows.table() pass that, since they address
    // records by number and ignore which rows were selected.
    if (title) {
        openStatement(
            query, {QStringLiteral("select * from ") + table, QStringLiteral("where nam = :title")},
            {{QStringLiteral("title"), *title}});
    } else {
        openStatement(query, QStringLiteral("select * from ") + table);
    }
    // The shared pointer keeps the rows and their table alive after close, so read runs with the
    // query already closed, and an exception thrown from read leaves no open query behind.
    const std::shared_ptr<const ResultSet> rows = query.result();
    query.close();
    read(*rows);
}

// Fills records and prints in step, one print for each record at the same index. Column values are
// added only for a lookup by title that found something.
SeenRows seen(Query& query, const QString& table, const QString* title)
{
    SeenRows result;
    result.table = table;
    if (title)
        result.title = *title;
    selectRows(query, table, title, [&](const ResultSet& rows) {
        const TableData& data = *rows.table();
        const DbfHeader& header = data.header();
        result.records.reserve(size_t(rows.rowCount()));
        result.prints.reserve(size_t(rows.rowCount()));
        for (int row = 0; row < rows.rowCount(); ++row) {
            const std::uint32_t r = rows.record(row);
            result.records.push_back(r);
            result.prints.push_back(printOf(data, r));
        }
        // The values are kept only of rows found by title: a handful, which
        // a rewrite may have to give back.
        if (!title || result.records.empty())
            return;
        // The values kept are those of the first row; the other rows are only compared with it,
        // column by column. If two rows share a title but differ in one column, alike becomes
        // false, and restoreRewritten then refuses to write one row's values over both.
        const std::uint32_t first = result.records.front();
        for (size_t f = 0; f < header.fields.size(); ++f) {
            const QString column = header.fields[f].name;
            const QString text = data.text(first, int(f));
            for (size_t i = 1; i < result.records.size(); ++i)
                result.alike = result.alike && data.text(result.records[i], int(f)) == text;
            // Dates are kept apart because writeValuesBack has to parse them back into QDate,
            // while the other columns are bound as text.
            if (header.fields[f].type == dbf::TypeDate)
                result.dates.emplace_back(column, text);
            else
                result.texts.emplace_back(column, text);
        }
    });
    return result;
}

// NotFound is the kind undoLast takes to mean that the step no longer fits, so throwing it here
// drops the step from the history. The message counts rows from one: record 0 is shown as row 1.
[[noreturn]] void noLongerFits(const QString& table, std::uint32_t record)
{
    throw StoreError(StoreError::Kind::NotFound,
                     QStringLiteral("Строка %1 таблицы %2 уже не та, что была.")
                         .arg(qint64(record) + 1)
                         .arg(table));
}

// The records still hold the bytes they were seen with.
void requireUnchanged(Query& query, const QString& table, const std::vector<std::uint32_t>& records,
                      const std::vector<std::size_t>& prints)
{
    const QString none;
    selectRows(query, table, &none, [&](const ResultSet& rows) {
        const TableData& data = *rows.table();
        for (size_t i = 0; i < records.size(); ++i) {
            // The bounds test must come first: the table may have become shorter since the prints
            // were taken, and printOf would then read past its end.
            if (records[i] >= data.recordCount() || printOf(data, records[i]) != prints[i])
                noLongerFits(table, records[i]);
        }
    });
}

// The prints of records in the table as it is now (after a change).
std::vector<std::size_t> printsNow(Query& query, const QString& table,
                                   const std::vector<std::uint32_t>& records)
{
    std::vector<std::size_t> prints;
    prints.reserve(records.size());
    const QString none;
    selectRows(query, table, &none, [&](const ResultSet& rows) {
        const TableData& data = *rows.table();
        // A record past the end gets 0 as a placeholder, so that prints stays aligned with
        // records. requireUnchanged rejects such a record by its number before it looks at the
        // print.
        for (std::uint32_t r : records)
            prints.push_back(r < data.recordCount() ? printOf(data, r) : 0);
    });
    return prints;
}

// Expects a non-empty list; each caller skips the call when there are no records. The title is
// bound only when given, so lines must mention :title exactly in that case.
void runWithRecords(Query& query, const QStringList& lines,
                    const std::vector<std::uint32_t>& records, const QString* title)
{
    StatementParameters parameters{{QStringLiteral("records"), recordListText(records)}};
    if (title)
        parameters.emplace_back(QStringLiteral("title"), *title);
    setStatement(query, lines, parameters);
    query.execute();
}

// Runs "update <table> set <column>=<value>, …" with the texts and dates
// given, on the rows the last line picks ("where …" or "records …"); its
// parameters come after the values.
using ColumnTexts = std::vector<std::pair<QString, QString>>;

void writeValuesBack(Query& query, const QString& table, const ColumnTexts& texts,
                     const ColumnTexts& dates, const QString& rowsLine,
                     StatementParameters rowsParameters)
{
    QStringList assignments;
    StatementParameters parameters;
    // One counter serves both loops, which keeps the parameter names distinct. Texts for NAM and
    // OWN and a date for DAT give "nam=:v0, own=:v1, dat=:v2". The row parameters must not use
    // names of this form; the callers here use "records" and "title".
    int n = 0;
    for (const auto& [column, text] : texts) {
        const QString name = QStringLiteral("v%1").arg(n++);
        assignments << column.toLower() + QStringLiteral("=:") + name;
        parameters.emplace_back(name, text);
    }
    for (const auto& [column, text] : dates) {
        const QString name = QStringLiteral("v%1").arg(n++);
        assignments << column.toLower() + QStringLiteral("=:") + name;
        // Text that does not parse as a date, such as an empty one, is bound as a null QDate
        // instead of failing the whole statement.
        parameters.emplace_back(name, ShortDate::parse(text).value_or(QDate()));
    }
    for (auto& parameter : rowsParameters)
        parameters.push_back(std::move(parameter));
    setStatement(query,
                 {QStringLiteral("update ") + table + QStringLiteral(" set ") +
                      assignments.join(QStringLiteral(", ")),
                  rowsLine},
                 parameters);
    query.execute();
}

} // namespace

SeenRows rowsTitled(Query& query, const QString& table, const QString& title)
{
    return seen(query, table, &title);
}

// Returns record numbers and prints only: without a title, seen stops before it collects column
// values, and the title stays unset, which deleted relies on to leave out its where line.
SeenRows allRows(Query& query, const QString& table)
{
    return seen(query, table, nullptr);
}

// Counts through the table, not the selected rows, so records marked deleted are included. Taken
// before a change, the count is therefore the zero-based number of the first record appended after
// it.
std::uint32_t recordCount(Query& query, const QString& table)
{
    std::uint32_t count = 0;
    const QString none;
    selectRows(query, table, &none,
               [&](const ResultSet& rows) { count = std::uint32_t(rows.table()->recordCount()); });
    return count;
}

// Joins consecutive numbers into one-based ranges: {0, 1, 2, 6} gives "1-3,7". The first run stops
// at j = 3, so it covers 0+1 to 2+1, and the next starts at 6. Only neighbours in the list are
// joined, so an unsorted list such as {4, 3} is still correct but gives "5,4". An empty list gives
// an empty string.
QString recordListText(const std::vector<std::uint32_t>& records)
{
    QStringList runs;
    size_t i = 0;
    while (i < records.size()) {
        size_t j = i + 1;
        while (j < records.size() && records[j] == records[j - 1] + 1)
            ++j;
        const qint64 from = qint64(records[i]) + 1;
        const qint64 to = qint64(records[j - 1]) + 1;
        runs << (from == to ? QString::number(from) : QStringLiteral("%1-%2").arg(from).arg(to));
        i = j;
    }
    return runs.join(u',');
}

// Call it after the change, with the record count taken before it. With firstRecord 10 and rows
// now at 9, 10 and 11, records 10 and 11 are noted and the undo deletes "11-12". If nothing was
// appended, the check passes and apply does nothing.
UndoAction deleteAppended(Query& query, const QString& table, std::uint32_t firstRecord)
{
    SeenRows rows = allRows(query, table);
    std::vector<std::uint32_t> records;
    std::vector<std::size_t> prints;
    for (size_t i = 0; i < rows.records.size(); ++i) {
        if (rows.records[i] >= firstRecord) {
            records.push_back(rows.records[i]);
            prints.push_back(rows.prints[i]);
        }
    }
    return UndoAction{
        [table, records, prints](Query& q) { requireUnchanged(q, table, records, prints); },
        [table, records](Query& q) {
            if (!records.empty())
                runWithRecords(
                    q,
                    {QStringLiteral("delete from ") + table + QStringLiteral(" records :records")},
                    records, nullptr);
        }};
}

// Must run before the change. Unlike seen, it stores the values of each row separately, so rows
// sharing a title may differ and still be restored exactly. records, prints, texts and dates run
// in parallel, one entry per row, and restoreKept indexes them together.
KeptRows keepRows(Query& query, const QString& table, const std::vector<QString>& titles)
{
    KeptRows kept;
    kept.table = table;
    kept.recordCount = recordCount(query, table);
    for (const QString& title : titles) {
        selectRows(query, table, &title, [&](const ResultSet& rows) {
            const TableData& data = *rows.table();
            const DbfHeader& header = data.header();
            for (int row = 0; row < rows.rowCount(); ++row) {
                const std::uint32_t r = rows.record(row);
                // Two of the titles can find the same record, for instance when one is listed
                // twice. Keeping it twice would make the undo check and rewrite it twice.
                if (std::find(kept.records.begin(), kept.records.end(), r) != kept.records.end())
                    continue;
                kept.records.push_back(r);
                kept.prints.push_back(printOf(data, r));
                std::vector<std::pair<QString, QString>> texts;
                std::vector<std::pair<QString, QString>> dates;
                for (size_t f = 0; f < header.fields.size(); ++f) {
                    auto& values = header.fields[f].type == dbf::TypeDate ? dates : texts;
                    values.emplace_back(header.fields[f].name, data.text(r, int(f)));
                }
                kept.texts.push_back(std::move(texts));
                kept.dates.push_back(std::move(dates));
            }
        });
    }
    return kept;
}

// Works out what a change did by comparing the table now with the kept state, so it must run right
// after the change. With 10 records before, rows 2 and 5 kept, row 5 rewritten and row 10
// appended, the check covers {5, 10}, and apply deletes "11" and writes the old values back to
// "6".
std::optional<UndoAction> restoreKept(Query& query, const KeptRows& before)
{
    const QString table = before.table;
    // The rows the change appended, and the kept ones it rewrote, as it left them.
    std::vector<std::uint32_t> appended;
    std::vector<std::size_t> appendedPrints;
    std::vector<size_t> rewritten; // indexes into before's rows
    std::vector<std::size_t> rewrittenPrints;
    const QString none;
    selectRows(query, table, &none, [&](const ResultSet& rows) {
        const TableData& data = *rows.table();
        for (std::uint32_t r = before.recordCount; r < data.recordCount(); ++r) {
            // This loop walks raw records, which include those marked deleted. An appended row
            // that is already deleted needs no undoing.
            if (*data.record(r) == dbf::LiveFlag) {
                appended.push_back(r);
                appendedPrints.push_back(printOf(data, r));
            }
        }
        for (size_t i = 0; i < before.records.size(); ++i) {
            const std::uint32_t r = before.records[i];
            const std::size_t print = r < data.recordCount() ? printOf(data, r) : 0;
            if (print != before.prints[i]) {
                rewritten.push_back(i);
                rewrittenPrints.push_back(print);
            }
        }
    });
    // Tells the caller that this table needs no action, so that an empty one is not added to the
    // step.
    if (appended.empty() && rewritten.empty())
        return std::nullopt;
    std::vector<std::uint32_t> touched;
    touched.reserve(rewritten.size() + appended.size());
    for (size_t i : rewritten)
        touched.push_back(before.records[i]);
    touched.insert(touched.end(), appended.begin(), appended.end());
    // Rewritten rows first, then appended ones, in the same order as touched; requireUnchanged
    // matches the two lists by index.
    std::vector<std::size_t> touchedPrints = rewrittenPrints;
    touchedPrints.insert(touchedPrints.end(), appendedPrints.begin(), appendedPrints.end());
    return UndoAction{
        [table, touched, touchedPrints](Query& q) {
            requireUnchanged(q, table, touched, touchedPrints);
        },
        [table, appended, rewritten, before](Query& q) {
            if (!appended.empty())
                runWithRecords(
                    q,
                    {QStringLiteral("delete from ") + table + QStringLiteral(" records :records")},
                    appended, nullptr);
            // One update per row, since each has its own old values. The row is picked by record
            // number and not by title, because the change may have altered the title itself.
            for (size_t i : rewritten) {
                writeValuesBack(q, table, before.texts[i], before.dates[i],
                                QStringLiteral("records :records"),
                                {{QStringLiteral("records"), recordListText({before.records[i]})}});
            }
        }};
}

// Call it after the disc has been added. Whatever rows the title finds at that moment become the
// ones this step deletes.
UndoStep added(Query& query, const QString& table, const QString& title)
{
    const SeenRows now = rowsTitled(query, table, title);
    const std::vector<std::uint32_t> records = now.records;
    const std::vector<std::size_t> prints = now.prints;
    UndoAction action{[table, title, records, prints](Query& q) {
                          requireUnchanged(q, table, records, prints);
                          // A disc of this title that another program added meanwhile
                          // stays; only the one added here goes.
                          if (rowsTitled(q, table, title).records != records)
                              noLongerFits(table, records.empty() ? 0 : records.front());
                      },
                      [table, title, records](Query& q) {
                          if (!records.empty())
                              runWithRecords(q,
                                             {QStringLiteral("delete from ") + table +
                                                  QStringLiteral(" records :records"),
                                              QStringLiteral("where nam = :title")},
                                             records, &title);
                      }};
    return UndoStep{addWhat(title), {std::move(action)}};
}

// Call it after the rewrite: before holds the old rows, and title is the one they bear now, which
// may differ from before.title.
UndoAction restoreRewritten(Query& query, const SeenRows& before, const QString& title)
{
    const SeenRows after = rowsTitled(query, before.table, title);
    const QString table = before.table;
    const bool retitled = trimmedTitle(before.title) != trimmedTitle(title);
    // The comment is written back only when it changed, so that an unchanged
    // comment keeps its memo entry.
    std::vector<std::pair<QString, QString>> texts;
    for (size_t i = 0; i < before.texts.size(); ++i) {
        // Both text lists follow the table's column order, so index i is the same column in each.
        // The size test covers the case where the title finds no rows now and after.texts is
        // empty.
        const bool memoUnchanged =
            i < after.texts.size() && after.texts[i].second == before.texts[i].second &&
            before.texts[i].first.compare(QLatin1String("COMM"), Qt::CaseInsensitive) == 0;
        if (!memoUnchanged)
            texts.push_back(before.texts[i]);
    }
    const std::vector<std::pair<QString, QString>> dates = before.dates;
    // The undo is a single update that gives all rows of the title the same values, which is right
    // only if they were equal before. With no rows before there are no values to write, so that
    // case is refused too.
    const bool alike = before.alike && !before.records.empty();
    const QString oldTitle = before.title;
    return UndoAction{
        [table, title, oldTitle, retitled, alike, after](Query& q) {
            if (!alike) {
                throw StoreError(StoreError::Kind::NotFound,
                                 QStringLiteral("Диски «%1» различались, и вернуть каждому его "
                                                "прежний вид нельзя.")
                                     .arg(oldTitle));
            }
            const SeenRows now = rowsTitled(q, table, title);
            if (now.records != after.records || now.prints != after.prints)
                noLongerFits(table, after.records.empty() ? 0 : after.records.front());
            // Tested only after a change of title; otherwise the old title would find the very
            // rows being restored. A hit means another disc has taken the name since, and writing
            // it back would put both under one title.
            if (retitled && !rowsTitled(q, table, oldTitle).records.empty()) {
                throw StoreError(
                    StoreError::Kind::NotFound,
                    QStringLiteral("В базе данных уже есть другой диск «%1».").arg(oldTitle));
            }
        },
        [table, title, texts, dates](Query& q) {
            // Looks the rows up by their present title, because they bear it until this same
            // update sets the old one. After renaming A to B, it sets nam to A where nam is B.
            writeValuesBack(q, table, texts, dates, QStringLiteral("where nam = :title"),
                            {{QStringLiteral("title"), title}});
        }};
}

UndoStep rewritten(Query& query, const SeenRows& before, const QString& title, const QString& what)
{
    return UndoStep{what, {restoreRewritten(query, before, title)}};
}

// Needs before read ahead of the deletion and must itself run after it: the prints are taken from
// the rows as already marked deleted, so the check fails if someone has recalled one of them or
// packing has moved or removed it.
UndoStep deleted(Query& query, const SeenRows& before, const QString& what)
{
    const QString table = before.table;
    const std::vector<std::uint32_t> records = before.records;
    const std::vector<std::size_t> prints = printsNow(query, table, records);
    const bool byTitle = !before.title.isEmpty();
    const QString title = before.title;
    UndoAction action{
        [table, records, prints](Query& q) { requireUnchanged(q, table, records, prints); },
        [table, records, byTitle, title](Query& q) {
            if (records.empty())
                return;
            QStringList lines{QStringLiteral("recall from ") + table +
                              QStringLiteral(" records :records")};
            // Rows noted by title are recalled by number and title together; a step built from
            // allRows has no title and goes by record numbers alone.
            if (byTitle)
                lines << QStringLiteral("where nam = :title");
            runWithRecords(q, lines, records, byTitle ? &title : nullptr);
        }};
    return UndoStep{what, {std::move(action)}};
}

// The text becomes UndoStep::what, which undoLast returns on success and quotes in its refusal.
// The title is trimmed so that padding does not show before the closing quote; the other wordings
// that take a title do the same.
QString addWhat(const QString& title)
{
    return QStringLiteral("добавление диска «%1»").arg(trimmedTitle(title));
}

QString editWhat(const QString& title)
{
    return QStringLiteral("изменение диска «%1»").arg(trimmedTitle(title));
}

QString giveWhat(const QString& title)
{
    return QStringLiteral("выдача диска «%1»").arg(trimmedTitle(title));
}

QString returnWhat(const QString& title)
{
    return QStringLiteral("возврат диска «%1»").arg(trimmedTitle(title));
}

QString deleteWhat(const QString& title)
{
    return QStringLiteral("удаление диска «%1»").arg(trimmedTitle(title));
}

QString clearWhat()
{
    return QStringLiteral("очистка базы данных");
}

} // namespace korvel::undo
