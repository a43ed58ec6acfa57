// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LoanHistory.h"

#include "store/CatalogueSchema.h"
#include "store/CatalogueStatements.h"
#include "store/QueryStatement.h"
#include "store/SqlText.h"
#include "store/UndoSteps.h"
#include "store/engine/Connection.h"
#include "store/engine/FileSystem.h"
#include "store/engine/Query.h"
#include "store/engine/ResultSet.h"
#include "store/engine/ShortDate.h"
#include "store/engine/TableData.h"

namespace korvel::loans {

namespace {

using records::distinctValues;
using schema::Field;

// Text that does not parse as a date gives none, which lendingOf keeps as a missing due date or
// turns into an invalid record date.
std::optional<QDate> dateOf(const QString& text)
{
    return ShortDate::parse(text);
}

// Cuts trailing blanks and leaves leading ones, so a value padded to the width of its column
// compares equal to the same value without padding. An empty text ends the loop at once.
QString trailingBlanksCut(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// The statements of one change, in the order they must run.
class HistoryWriter
{
public:
    // The history's name is derived once from the catalogue's. One Query serves all the
    // statements, so a select has to be closed before the next statement runs.
    HistoryWriter(Connection& connection, const QString& table)
        : connection_(connection), catalogue_(table), history_(historyTableFor(table)),
          query_(connection)
    {
    }

    // Does nothing without a history table: there are no loans to rename, and a rename alone is no
    // reason to create one.
    void rename(const QString& from, const QString& to)
    {
        if (historyExists(connection_, catalogue_))
            executeStatement(query_, renameLoans(history_, from, to));
    }

    // Writes the loan without a back date, which is what marks it as open for openLoanCount,
    // closeLoans and changeDue. It does not look for a loan already open under the title, so
    // recordChange closes the former one first.
    void open(const Lending& lending, const QDate& today)
    {
        ensureTable();
        executeStatement(
            query_,
            insertLoan(history_,
                       {lending.title, lending.holder, lending.owner, today, lending.due, {}}));
    }

    // The loan that was out closes; one lent before the history began is
    // written whole, given on the row's record date.
    void close(const QString& title, const Lending& before, const QDate& today)
    {
        if (openLoans(title) > 0) {
            executeStatement(query_, closeLoans(history_, title, today));
            return;
        }
        executeStatement(query_, insertLoan(history_, {title, before.holder, before.owner,
                                                       givenOn(before, today), before.due, today}));
    }

    // Changes the due date of the open loan in place. With no open loan in the history, the
    // lending is written as a new open row that already carries the new date; a due date that was
    // removed is stored as NULL.
    void moveDue(const QString& title, const Lending& before, const Lending& after,
                 const QDate& today)
    {
        if (openLoans(title) > 0) {
            executeStatement(query_, changeDue(history_, title, after.due));
            return;
        }
        executeStatement(
            query_,
            insertLoan(history_,
                       {title, after.holder, after.owner, givenOn(before, today), after.due, {}}));
    }

private:
    // Picks the giving date of a loan the history never saw. A record date of 3 May with today 10
    // May gives 3 May; a missing one, or 12 May, gives 10 May. The giving date thus never falls
    // after today, and a loan closed today cannot last a negative number of days.
    static QDate givenOn(const Lending& before, const QDate& today)
    {
        return before.recorded.isValid() && before.recorded <= today ? before.recorded : today;
    }

    void ensureTable()
    {
        if (!historyExists(connection_, catalogue_))
            executeStatement(query_, createHistory(history_, catalogue_));
    }

    // Creates the table first, since the select needs one to read. This is also how close and
    // moveDue come to have a table for the row they may insert.
    int openLoans(const QString& title)
    {
        ensureTable();
        openStatement(query_, openLoanCount(history_, title));
        const int count = query_.rowCount() > 0 ? query_.value(0, 0).toInt() : 0;
        // The query must be free again here, because the callers run their update or insert
        // through the same object.
        query_.close();
        return count;
    }

    Connection& connection_;
    QString catalogue_;
    QString history_;
    Query query_;
};

// The loans of an open select, read from the stored bytes: a date is its day
// number as stored, never formatted into text and parsed back.
std::vector<Loan> loansFrom(Query& query)
{
    std::vector<Loan> loans;
    // The shared pointer keeps the rows alive after the query is closed, so the query is already
    // released whichever way this function ends, the throw below included.
    const std::shared_ptr<const ResultSet> rows = query.result();
    query.close();
    if (!rows)
        return loans;
    const int nam = rows->columnIndex(QStringLiteral("NAM"));
    const int who = rows->columnIndex(QStringLiteral("WHO"));
    const int own = rows->columnIndex(QStringLiteral("OWN"));
    const int out = rows->columnIndex(QStringLiteral("DAT_OUT"));
    const int due = rows->columnIndex(QStringLiteral("DAT_DUE"));
    const int back = rows->columnIndex(QStringLiteral("DAT_BACK"));
    // Checked once before the loop, because the indexes are used unchecked for all rows. A table
    // of the right name with other columns is reported as damaged.
    if (nam < 0 || who < 0 || own < 0 || out < 0 || due < 0 || back < 0 || !rows->table()) {
        throw StoreError(StoreError::Kind::Damaged,
                         QStringLiteral("В таблице истории выдачи не хватает столбцов."));
    }
    const TableData& table = *rows->table();
    // Hides the file's dateOf, which parses text, for the rest of this function. A date with no
    // stored day comes back as none, and for DAT_BACK that means the disc is still out.
    const auto dateOf = [&](std::uint32_t record, int column) -> std::optional<QDate> {
        const std::optional<qint64> day = table.day(record, rows->field(column));
        if (!day)
            return std::nullopt;
        return QDate::fromJulianDay(*day);
    };
    const int count = rows->rowCount();
    loans.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        // A row of the result is not a position in the table: the select may have left records
        // out, so the record number is looked up before the bytes are read.
        const std::uint32_t record = rows->record(row);
        Loan loan;
        loan.title = trailingBlanksCut(table.text(record, rows->field(nam)));
        loan.holder = trailingBlanksCut(table.text(record, rows->field(who)));
        loan.owner = trailingBlanksCut(table.text(record, rows->field(own)));
        // The giving date is not optional in Loan, so a missing one becomes an invalid QDate,
        // which readers have to test with isValid().
        loan.out = dateOf(record, out).value_or(QDate());
        loan.due = dateOf(record, due);
        loan.back = dateOf(record, back);
        loans.push_back(std::move(loan));
    }
    return loans;
}

} // namespace

bool historyExists(const Connection& connection, const QString& table)
{
    return connection.files().exists(connection.folder() + historyTableFor(table));
}

// Reads the whole row by title and closes the query on both return paths, so the caller can use it
// again. The result holds its own values and can serve as the "before" or "after" of recordChange.
std::optional<Lending> lendingOf(Query& query, const QString& table, const QString& title)
{
    openStatement(query, QStringLiteral("select * from ") + table + QStringLiteral(" where ") +
                             schema::sqlName(Field::Nam) + QLatin1Char('=') + sql::quote(title));
    if (query.rowCount() == 0) {
        query.close();
        return std::nullopt;
    }
    query.first();
    Lending lending;
    lending.title = query.field(schema::fieldName(Field::Nam));
    lending.owner = query.field(schema::fieldName(Field::Own));
    lending.holder = query.field(schema::fieldName(Field::Wher));
    lending.due = dateOf(query.field(schema::fieldName(Field::Dat2)));
    lending.recorded = dateOf(query.field(schema::fieldName(Field::Dat))).value_or(QDate());
    query.close();
    return lending;
}

// Compares the two states of the disc, keeps the history rows that may change, writes, and then
// builds the undo from what was kept. StoreErrors from these steps end up in the returned change
// instead of reaching the caller, whose catalogue change is already made.
HistoryChange recordChange(Connection& connection, const QString& table,
                           const std::optional<Lending>& before,
                           const std::optional<Lending>& after, const QDate& today)
{
    if (!before || !after)
        return {}; // a disc added or deleted: its loans stay as they are
    // Titles are compared without trailing blanks, so a difference in padding alone does not count
    // as a rename.
    const bool renamed = trailingBlanksCut(before->title) != trailingBlanksCut(after->title);
    const bool holderChanged = before->holder != after->holder;
    // A disc passed straight from one borrower to another both closes and opens. Given out from
    // home it only opens; brought back to its owner it only closes.
    const bool closes = before->isLent() && (!after->isLent() || holderChanged);
    const bool opens = after->isLent() && (!before->isLent() || holderChanged);
    // A new loan already carries its due date, so a change of date counts only while the same loan
    // goes on. A date added or removed differs from none and counts too.
    const bool movesDue =
        !opens && after->isLent() && before->isLent() && before->due != after->due;
    if (!renamed && !closes && !opens && !movesDue)
        return {};

    HistoryChange change;
    const QString history = historyTableFor(table);
    // The rows the change may rewrite, so that its undo can write them back.
    std::optional<undo::KeptRows> kept;
    // A fault here is told when the history is written all the same (its undo
    // is lost); when the writing fails too, that failure is told instead.
    std::optional<StoreError> keepFailure;
    // Must come before the writing: afterwards the old values of the rows are gone.
    try {
        if (historyExists(connection, table)) {
            Query query(connection);
            // A rename may join the loans of the old title to loans already stored under the new
            // one, and later steps then touch both, so the rows of both titles are kept.
            std::vector<QString> titles{before->title};
            if (renamed)
                titles.push_back(after->title);
            kept = undo::keepRows(query, history, titles);
        } else {
            // Without a table there are no earlier rows, so an empty record is kept. It lets the
            // undo be built below if the writer creates the table.
            kept = undo::KeptRows{history, 0, {}, {}, {}, {}};
        }
    } catch (const StoreError& error) {
        keepFailure = error;
    }
    try {
        HistoryWriter writer(connection, table);
        // The rename runs first, so the later steps find the open loan under the new title.
        // Closing must come before opening: closeLoans matches any open loan of the title and
        // would also close the one just opened.
        const QString title = after->title;
        if (renamed)
            writer.rename(before->title, after->title);
        if (closes)
            writer.close(title, *before, today);
        if (opens)
            writer.open(*after, today);
        else if (movesDue)
            writer.moveDue(title, *before, *after, today);
    } catch (const StoreError& error) {
        change.failure = StoreError(
            error.kind(), QStringLiteral("История выдачи не записана: %1").arg(error.text()));
    }
    // A failure of the writing itself takes precedence, so this message is set only when nothing
    // has been reported yet.
    const auto undoLost = [&change](const StoreError& error) {
        if (!change.failure) {
            change.failure = StoreError(
                error.kind(), QStringLiteral("История выдачи записана, но отмена её не вернёт: %1")
                                  .arg(error.text()));
        }
    };
    if (keepFailure)
        undoLost(*keepFailure);
    // Runs after a failed writing as well: if the old loan was closed but the new one could not be
    // inserted, the closing can still be taken back. Without a table nothing was written and there
    // is no action to build.
    if (kept && historyExists(connection, table)) {
        try {
            Query query(connection);
            change.takeBack = undo::restoreKept(query, *kept);
        } catch (const StoreError& error) {
            undoLost(error);
        }
    }
    return change;
}

void addTakeBack(undo::UndoStep& step, HistoryChange& change)
{
    if (change.takeBack)
        step.actions.push_back(std::move(*change.takeBack));
    // A moved-from optional still holds a value, so it is emptied here; otherwise a second call
    // would add a hollow action to the step.
    change.takeBack.reset();
}

std::vector<Loan> readLoans(Connection& connection, const QString& table)
{
    if (!historyExists(connection, table))
        return {};
    Query query(connection);
    openStatement(query, everyLoan(historyTableFor(table)));
    return loansFrom(query);
}

std::vector<Loan> readLoans(Connection& connection, const QString& table, const QString& title)
{
    if (!historyExists(connection, table))
        return {};
    Query query(connection);
    openStatement(query, loansOfTitle(historyTableFor(table), title));
    return loansFrom(query);
}

// Titles are cut the same way as those in loansFrom, so a loan's title can be looked up in the set
// directly.
QSet<QString> catalogueTitles(Connection& connection, const QString& table)
{
    Query query(connection);
    openStatement(query, distinctValues(table, schema::sqlName(Field::Nam)));
    QSet<QString> titles;
    titles.reserve(query.rowCount());
    for (int row = 0; row < query.rowCount(); ++row)
        titles.insert(trailingBlanksCut(query.value(row, 0)));
    query.close();
    return titles;
}

std::optional<undo::UndoAction> clearLoans(Connection& connection, const QString& table)
{
    if (!historyExists(connection, table))
        return std::nullopt;
    Query query(connection);
    const QString history = historyTableFor(table);
    // The rows are read before the delete, since the undo action is built from them.
    const undo::SeenRows before = undo::allRows(query, history);
    executeStatement(query, clearHistory(history));
    undo::UndoStep step = undo::deleted(query, before, undo::clearWhat());
    return std::move(step.actions.front());
}

// Reads all the loans and drops them, so a fault in any row shows now and not when the history is
// first used. The returned error keeps the kind of the one caught.
HistoryFailure checkHistory(Connection& connection, const QString& table)
{
    try {
        readLoans(connection, table);
    } catch (const StoreError& error) {
        return StoreError(error.kind(),
                          QStringLiteral("Историю выдачи нельзя прочесть: %1\rКаталог открыт без "
                                         "неё; выдачи записываются в каталог как прежде.")
                              .arg(error.text()));
    }
    return std::nullopt;
}

} // namespace korvel::loans
