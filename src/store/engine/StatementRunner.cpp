// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/StatementRunner.h"

#include "store/engine/Collation.h"
#include "store/engine/ColumnValues.h"

#include "store/engine/Connection.h"
#include "store/engine/DbfLayout.h"
#include "store/engine/FileSystem.h"
#include "store/engine/MemoFile.h"
#include "store/engine/Pieces.h"
#include "store/engine/ResultSet.h"
#include "store/engine/ShortDate.h"
#include "store/engine/SqlStatement.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TableLock.h"
#include "store/engine/TableSnapshots.h"
#include "store/engine/TableWriter.h"
#include "store/engine/TextCodec.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace korvel {

namespace {

[[noreturn]] void noSuchColumn(const TableData& table, const QString& column)
{
    throw StoreError(StoreError::Kind::NotFound,
                     QStringLiteral("В таблице %1 нет столбца %2.")
                         .arg(fileerrors::displayName(table.path()), column));
}

int fieldOf(const TableData& table, const QString& column)
{
    const int field = table.header().fieldIndex(column);
    if (field < 0)
        noSuchColumn(table, column);
    return field;
}

// A where condition made ready for one table: the value converted once to what
// the column stores, so each row costs a comparison of bytes or day numbers.
class RowFilter
{
public:
    RowFilter(const TableData& table, const SqlCondition& condition, const SqlValue& value)
        : table_(table), op_(condition.op), field_(fieldOf(table, condition.column))
    {
        const DbfField& f = table.header().fields[size_t(field_)];
        if (op_ == SqlCondition::Op::IsNull) {
            date_ = f.type == dbf::TypeDate;
            return;
        }
        if (value.kind == SqlValue::Kind::Null) {
            never_ = true; // NULL equals nothing and differs from nothing
            return;
        }
        if (f.type == dbf::TypeDate) {
            date_ = true;
            QDate target = value.date;
            if (value.kind == SqlValue::Kind::Text) {
                const auto parsed = ShortDate::parse(value.text);
                if (!parsed) {
                    throw StoreError(StoreError::Kind::Refused,
                                     QStringLiteral("«%1» не является датой в формате %2.")
                                         .arg(value.text, ShortDate::format()));
                }
                target = *parsed;
            }
            day_ = target.toJulianDay();
            return;
        }
        text_ = value.kind == SqlValue::Kind::Date ? ShortDate::toText(value.date) : value.text;
        while (text_.endsWith(u' '))
            text_.chop(1);
        if (f.type == dbf::TypeChar) {
            const TextCodec::Encoded encoded = table.codec().encode(text_);
            bytes_ = encoded.bytes;
            // Unencodable text equals no stored value; one ending in a NUL
            // neither, as stored values are read without their final NULs.
            bytesUsable_ = encoded.badAt < 0 && !bytes_.endsWith('\0');
            offset_ = f.offset;
            length_ = f.length;
        }
    }

    // The column's day numbers, when the version has them made (a select's).
    void useDays(const std::vector<std::int32_t>* days) { days_ = days; }
    int field() const { return field_; }
    bool comparesDates() const { return date_ && !never_; }
    // Whether several threads may use the filter at once: not when it
    // compares texts through the collator it makes for the first of them.
    bool sharable() const { return date_ || never_ || op_ != SqlCondition::Op::Less; }

    bool matches(std::uint32_t record) const
    {
        if (never_)
            return false;
        if (op_ == SqlCondition::Op::IsNull) {
            // An empty date is NULL; an empty text or memo counts as NULL too,
            // as dBase stores no other form of it.
            if (date_ && days_)
                return (*days_)[record] == NoDay;
            if (date_)
                return !table_.day(record, field_).has_value();
            return table_.text(record, field_).trimmed().isEmpty();
        }
        if (date_ && days_) {
            const std::int32_t day = (*days_)[record];
            if (day == NoDay)
                return false; // a NULL date satisfies no comparison
            return compare(day < day_ ? -1 : (day > day_ ? 1 : 0));
        }
        if (date_) {
            const auto day = table_.day(record, field_);
            if (!day)
                return false; // a NULL date satisfies no comparison
            return compare(*day < day_ ? -1 : (*day > day_ ? 1 : 0));
        }
        if (op_ != SqlCondition::Op::Less && bytesUsable_) {
            // The value's bytes from the field's start, then nothing but
            // padding: most rows differ in their first bytes, so the rest of
            // the field is seldom read.
            const char* start = table_.record(record) + offset_;
            const qsizetype n = bytes_.size();
            const bool equal = n <= length_ &&
                               TableData::sameBytes(start, bytes_.constData(), size_t(n)) &&
                               TableData::trimmedLength(start + n, length_ - n) == 0;
            return op_ == SqlCondition::Op::Equal ? equal : !equal;
        }
        QString stored = table_.text(record, field_);
        while (stored.endsWith(u' '))
            stored.chop(1);
        if (op_ == SqlCondition::Op::Less) {
            if (!collator_)
                collator_ = catalogueCollator();
            return collator_->compare(stored, text_) < 0;
        }
        return compare(stored == text_ ? 0 : 1);
    }

private:
    bool compare(int order) const
    {
        switch (op_) {
        case SqlCondition::Op::Equal:
            return order == 0;
        case SqlCondition::Op::NotEqual:
            return order != 0;
        case SqlCondition::Op::Less:
            return order < 0;
        case SqlCondition::Op::IsNull:
            break;
        }
        return false;
    }

    const TableData& table_;
    SqlCondition::Op op_;
    int field_;
    bool never_ = false;
    bool date_ = false;
    qint64 day_ = 0;
    QString text_;
    QByteArray bytes_;
    bool bytesUsable_ = false;
    int offset_ = 0;
    qsizetype length_ = 0;
    mutable std::optional<QCollator> collator_; // made for the first text compared by <
    const std::vector<std::int32_t>* days_ = nullptr;
};

// How many records ahead a scan asks for the bytes of the field it compares.
constexpr size_t Ahead = 12;
// A thread's start (tens of microseconds) pays for itself on a scan of this
// many records, each a wait on memory.
constexpr size_t SmallestPiece = 8192;

void prefetchField(const TableData& table, std::uint32_t record, const DbfField& field)
{
    const char* start = table.record(record) + field.offset;
    __builtin_prefetch(start);
    __builtin_prefetch(start + field.length - 1);
}

// Sorts records ascending by one column: the locale's collation (letter case
// second), empty and NULL first, equal keys in file order. Each distinct stored
// value is placed once; the records then follow their values' places.
void sortByColumn(const std::shared_ptr<const TableData>& version, int field,
                  std::vector<std::uint32_t>& records, bool distinct = false)
{
    const TableData& table = *version;
    const DbfField& f = table.header().fields[size_t(field)];
    std::vector<std::uint32_t> place; // of each record, in the order of records
    place.reserve(records.size());
    if (f.type == dbf::TypeDate) {
        // Empty and unreadable dates (NoDay) first.
        const auto dayOf = columnDays(version, field);
        std::vector<std::int32_t> days;
        days.reserve(records.size());
        for (std::uint32_t r : records)
            days.push_back((*dayOf)[r]);
        std::vector<std::int32_t> distinct(days);
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        for (std::int32_t day : days)
            place.push_back(std::uint32_t(std::lower_bound(distinct.begin(), distinct.end(), day) -
                                          distinct.begin()));
    } else if (f.type == dbf::TypeMemo) {
        QHash<QString, int> slotOfMemo;
        std::vector<QString> texts; // each distinct memo text once
        std::vector<int> slotOfRecord;
        slotOfRecord.reserve(records.size());
        for (std::uint32_t r : records) {
            const QString text = table.text(r, field);
            const int next = int(texts.size());
            const int slot = slotOfMemo.value(text, next);
            if (slot == next) {
                slotOfMemo.insert(text, next);
                texts.push_back(text);
            }
            slotOfRecord.push_back(slot);
        }
        const QCollator collator = catalogueCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString& text : texts)
            keys.push_back(collator.sortKey(text));
        std::vector<int> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
        std::vector<std::uint32_t> rank(keys.size());
        std::uint32_t current = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && keys[size_t(order[i - 1])].compare(keys[size_t(order[i])]) != 0)
                ++current;
            rank[size_t(order[i])] = current;
        }
        for (int slot : slotOfRecord)
            place.push_back(rank[size_t(slot)]);
    } else if (distinct) {
        // Each record holds a value of its own: their places directly.
        // Stored bytes stand for their text one to one (single-byte code
        // pages): each record's value is its bytes in the snapshot.
        std::vector<QByteArrayView> values;
        values.reserve(records.size());
        for (std::uint32_t r : records)
            values.push_back(table.trimmed(r, field));
        place = collationPlaces(table.codec(), values);
    } else {
        // The places of the version's records in this column's order, made
        // once per version.
        const auto places = columnPlaces(version, field);
        for (std::uint32_t r : records)
            place.push_back((*places)[r]);
    }
    // A counting sort by place: stable, so equal values keep file order.
    std::uint32_t places = 0;
    for (std::uint32_t p : place)
        places = std::max(places, p + 1);
    std::vector<std::uint32_t> first(size_t(places) + 1, 0);
    for (std::uint32_t p : place)
        ++first[size_t(p) + 1];
    for (size_t p = 1; p < first.size(); ++p)
        first[p] += first[p - 1];
    std::vector<std::uint32_t> sorted(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        sorted[first[place[i]]++] = records[i];
    records = std::move(sorted);
}

} // namespace

StatementRunner::StatementRunner(Connection& connection, const QueryParameters& parameters)
    : connection_(connection), parameters_(parameters)
{
}

namespace {

class Run
{
public:
    Run(Connection& connection, const QueryParameters& parameters)
        : connection_(connection), files_(connection.files()), parameters_(parameters)
    {
        if (!connection.connected())
            connection.connect();
    }

    QString pathOf(const QString& table) const { return connection_.folder() + table; }

    SqlValue valueOf(const SqlOperand& operand) const
    {
        switch (operand.kind) {
        case SqlOperand::Kind::Null:
            return SqlValue::null();
        case SqlOperand::Kind::Literal:
            return SqlValue::ofText(operand.text);
        case SqlOperand::Kind::Parameter:
            for (const auto& [name, value] : parameters_) {
                if (name.compare(operand.text, Qt::CaseInsensitive) != 0)
                    continue;
                if (const QDate* date = std::get_if<QDate>(&value))
                    return date->isValid() ? SqlValue::ofDate(*date) : SqlValue::null();
                return SqlValue::ofText(std::get<QString>(value));
            }
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("Не задано значение параметра %1.").arg(operand.text));
        }
        return SqlValue::null();
    }

    SqlValue conditionValue(const SqlCondition& condition) const
    {
        return condition.op == SqlCondition::Op::IsNull ? SqlValue::null()
                                                        : valueOf(condition.operand);
    }

    // version: given by a select, whose date comparisons read the version's
    // day numbers (made once and kept with it) instead of each stored date.
    std::vector<std::uint32_t>
    matching(const TableData& table, const SqlConditions& where,
             const std::shared_ptr<const TableData>& version = nullptr) const
    {
        if (where.empty())
            return table.liveRecords();
        const SqlCondition& first = where.front();
        RowFilter filter(table, first, conditionValue(first));
        std::vector<RowFilter> others;
        others.reserve(where.size() - 1);
        for (size_t c = 1; c < where.size(); ++c)
            others.emplace_back(table, where[c], conditionValue(where[c]));
        std::vector<std::shared_ptr<const std::vector<std::int32_t>>> days;
        const auto withDays = [&](RowFilter& f) {
            if (version && f.comparesDates()) {
                days.push_back(columnDays(version, f.field()));
                f.useDays(days.back().get());
            }
        };
        withDays(filter);
        for (RowFilter& other : others)
            withDays(other);
        const std::vector<std::uint32_t>& live = table.liveRecords();
        const DbfField& f = table.header().fields[size_t(fieldOf(table, first.column))];
        const auto scan = [&](const RowFilter& filter, const std::vector<RowFilter>& others,
                              size_t begin, size_t end, std::vector<std::uint32_t>& records) {
            for (size_t i = begin; i < end; ++i) {
                // The field of a record some way ahead is on its way from
                // memory while this one is compared.
                if (i + Ahead < end)
                    prefetchField(table, live[i + Ahead], f);
                if (!filter.matches(live[i]))
                    continue;
                if (std::all_of(others.begin(), others.end(),
                                [&](const RowFilter& other) { return other.matches(live[i]); }))
                    records.push_back(live[i]);
            }
        };
        const bool sharable =
            filter.sharable() && std::all_of(others.begin(), others.end(),
                                             [](const RowFilter& o) { return o.sharable(); });
        const size_t pieceCount = sharable ? pieces::countFor(live.size(), SmallestPiece) : 1;
        std::vector<std::vector<std::uint32_t>> found(pieceCount);
        pieces::run(live.size(), pieceCount, [&](size_t piece, size_t begin, size_t end) {
            scan(filter, others, begin, end, found[piece]);
        });
        if (pieceCount == 1)
            return std::move(found.front());
        size_t total = 0;
        for (const std::vector<std::uint32_t>& some : found)
            total += some.size();
        std::vector<std::uint32_t> records;
        records.reserve(total);
        for (const std::vector<std::uint32_t>& some : found)
            records.insert(records.end(), some.begin(), some.end());
        return records;
    }

    // The rows a records clause names (from 0, ascending, each once), every
    // one bearing flag and matching where; otherwise the statement is refused
    // whole, since a row that changed since it was named is not the row meant.
    std::vector<std::uint32_t> listed(const TableData& table, const SqlOperand& list,
                                      const SqlConditions& where, char flag) const
    {
        const SqlValue value = valueOf(list);
        if (value.kind != SqlValue::Kind::Text) {
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("Список строк таблицы %1 не задан.")
                                 .arg(fileerrors::displayName(table.path())));
        }
        std::vector<std::uint32_t> records = recordList(table, value.text);
        std::vector<RowFilter> filters;
        filters.reserve(where.size());
        for (const SqlCondition& condition : where)
            filters.emplace_back(table, condition, conditionValue(condition));
        for (std::uint32_t r : records) {
            if (*table.record(r) == flag &&
                std::all_of(filters.begin(), filters.end(),
                            [&](const RowFilter& filter) { return filter.matches(r); }))
                continue;
            throw StoreError(
                StoreError::Kind::NotFound,
                (flag == dbf::DeletedFlag
                     ? QStringLiteral("Строка %2 таблицы %1 уже не удалена или изменилась; "
                                      "ничего не изменено.")
                     : QStringLiteral("Строка %2 таблицы %1 уже удалена или изменилась; "
                                      "ничего не изменено."))
                    .arg(fileerrors::displayName(table.path()))
                    .arg(qint64(r) + 1));
        }
        return records;
    }

    static std::vector<std::uint32_t> recordList(const TableData& table, const QString& text)
    {
        const auto refuse = [&] {
            throw StoreError(StoreError::Kind::Refused,
                             QStringLiteral("Неверный список строк «%1».").arg(text));
        };
        const auto number = [&](QStringView digits) {
            bool ok = false;
            const qint64 n = digits.trimmed().toLongLong(&ok);
            if (!ok || n < 1 || digits.trimmed().startsWith(u'+'))
                refuse();
            if (n > table.recordCount()) {
                throw StoreError(StoreError::Kind::NotFound,
                                 QStringLiteral("В таблице %1 нет строки %2; ничего не изменено.")
                                     .arg(fileerrors::displayName(table.path()))
                                     .arg(n));
            }
            return std::uint32_t(n - 1);
        };
        std::vector<std::uint32_t> records;
        for (QStringView part : QStringView(text).split(u',')) {
            const qsizetype dash = part.indexOf(u'-');
            const std::uint32_t from = number(dash < 0 ? part : part.left(dash));
            const std::uint32_t to = dash < 0 ? from : number(part.mid(dash + 1));
            if (to < from)
                refuse();
            for (std::uint32_t r = from; r <= to; ++r)
                records.push_back(r);
        }
        std::sort(records.begin(), records.end());
        records.erase(std::unique(records.begin(), records.end()), records.end());
        return records;
    }

    std::shared_ptr<const ResultSet> select(const SelectStatement& s)
    {
        const QString path = pathOf(s.table);
        std::shared_ptr<const TableData> table;
        {
            // A version that maps the files keeps the lock while it lives.
            const std::shared_ptr<const FileLock> lock =
                std::make_shared<TableLock>(files_, path, LockMode::Shared);
            table = snapshots().current(path, lock);
        }
        std::vector<std::uint32_t> records = matching(*table, s.where, table);
        switch (s.shape) {
        case SelectStatement::Shape::Count:
            return std::make_shared<ResultSet>(QStringLiteral("Expr1000"),
                                               QString::number(records.size()));
        case SelectStatement::Shape::Distinct: {
            const int field = fieldOf(*table, s.column);
            std::vector<std::uint32_t> unique;
            if (table->header().fields[size_t(field)].type == dbf::TypeMemo) {
                QSet<QString> seenMemos;
                for (const std::uint32_t r : records) {
                    const QString text = table->text(r, field);
                    if (!seenMemos.contains(text)) {
                        seenMemos.insert(text);
                        unique.push_back(r);
                    }
                }
            } else {
                // Stored bytes stand for their text one to one (single-byte
                // code pages), so values are told apart by their bytes.
                unique = distinctValues(*table, records, field, false).first;
            }
            sortByColumn(table, field, unique, true);
            return std::make_shared<ResultSet>(table, std::vector<int>{field}, std::move(unique));
        }
        case SelectStatement::Shape::All:
            break;
        }
        if (s.orderBy)
            sortByColumn(table, fieldOf(*table, *s.orderBy), records);
        std::vector<int> fields(table->header().fields.size());
        for (size_t i = 0; i < fields.size(); ++i)
            fields[i] = int(i);
        return std::make_shared<ResultSet>(table, std::move(fields), std::move(records));
    }

    void insertValues(const InsertValuesStatement& s)
    {
        const QString path = pathOf(s.table);
        const TableLock lock(files_, path, LockMode::Exclusive);
        // The kept version, checked under this lock, instead of a fresh read.
        const auto table = snapshots().current(path);
        TableWriter writer(files_, *table, connection_.today());
        std::vector<int> fields;
        fields.reserve(s.columns.size());
        for (const QString& column : s.columns) {
            const int field = writer.header().fieldIndex(column);
            if (field < 0) {
                throw StoreError(
                    StoreError::Kind::NotFound,
                    QStringLiteral("В таблице %1 нет столбца %2.").arg(s.table, column));
            }
            if (std::find(fields.begin(), fields.end(), field) != fields.end())
                throw StoreError(StoreError::Kind::Refused,
                                 QStringLiteral("Столбец %1 указан дважды.").arg(column));
            fields.push_back(field);
        }
        // Every row is made (and every value checked) before anything is written.
        std::vector<TableWriter::Row> rows;
        rows.reserve(s.rows.size());
        for (const std::vector<SqlOperand>& values : s.rows) {
            TableWriter::Row row = writer.blankRow();
            for (size_t i = 0; i < fields.size(); ++i)
                writer.set(row, fields[i], valueOf(values[i]));
            rows.push_back(std::move(row));
        }
        const auto before = snapshots().kept(path);
        writing(path, before, {}, [&] { writer.append(rows); });
    }

    void insertSelect(const InsertSelectStatement& s)
    {
        const QString target = pathOf(s.table);
        const QString source = pathOf(s.source);
        const TableLock targetLock(files_, target, LockMode::Exclusive);
        std::optional<TableLock> sourceLock;
        if (source != target)
            sourceLock.emplace(files_, source, LockMode::Shared);
        const auto from = snapshots().current(source);
        // Copied without their memo file, the comments would be lost for good.
        if (!from->missingMemo().isEmpty())
            MemoFile::refuseWithoutFile(from->missingMemo(), source);
        const auto into = source == target ? from : snapshots().current(target);
        TableWriter writer(files_, *into, connection_.today());

        // Columns are matched by name; a column the source lacks stays empty.
        std::vector<std::pair<int, int>> mapping; // target field, source field
        for (size_t f = 0; f < writer.header().fields.size(); ++f) {
            const int sourceField = from->header().fieldIndex(writer.header().fields[f].name);
            if (sourceField >= 0)
                mapping.emplace_back(int(f), sourceField);
        }
        std::vector<TableWriter::Row> rows;
        rows.reserve(from->liveRecords().size());
        for (std::uint32_t r : from->liveRecords()) {
            TableWriter::Row row = writer.blankRow();
            for (const auto& [to, fromField] : mapping)
                writer.set(row, to, from->value(r, fromField));
            rows.push_back(std::move(row));
        }
        writing(target, into, {}, [&] { writer.append(rows); });
    }

    void update(const UpdateStatement& s)
    {
        const QString path = pathOf(s.table);
        const TableLock lock(files_, path, LockMode::Exclusive);
        const auto table = snapshots().current(path);
        std::vector<std::pair<int, SqlValue>> assignments;
        for (const auto& [column, operand] : s.assignments)
            assignments.emplace_back(fieldOf(*table, column), valueOf(operand));
        TableWriter writer(files_, *table, connection_.today());
        std::vector<std::pair<qint64, TableWriter::Row>> rows;
        const std::vector<std::uint32_t> records =
            s.records ? listed(*table, *s.records, s.where, dbf::LiveFlag)
                      : matching(*table, s.where);
        for (std::uint32_t r : records) {
            TableWriter::Row row = writer.rowFrom(table->record(r));
            for (const auto& [field, value] : assignments)
                writer.set(row, field, value);
            rows.emplace_back(r, std::move(row));
        }
        writing(path, table, records, [&] { writer.rewrite(rows); });
    }

    void remove(const DeleteStatement& s)
    {
        const QString path = pathOf(s.table);
        const TableLock lock(files_, path, LockMode::Exclusive);
        const auto table = snapshots().current(path);
        TableWriter writer(files_, *table, connection_.today());
        const std::vector<std::uint32_t> records =
            s.records ? listed(*table, *s.records, s.where, dbf::LiveFlag)
                      : matching(*table, s.where);
        writing(path, table, records, [&] { writer.markDeleted(*table, records); });
    }

    void recall(const RecallStatement& s)
    {
        const QString path = pathOf(s.table);
        const TableLock lock(files_, path, LockMode::Exclusive);
        const auto table = snapshots().current(path);
        TableWriter writer(files_, *table, connection_.today());
        const std::vector<std::uint32_t> records =
            listed(*table, s.records, s.where, dbf::DeletedFlag);
        writing(path, table, records, [&] { writer.markRecalled(*table, records); });
    }

    void create(const CreateTableStatement& s)
    {
        std::uint8_t languageDriver = dbf::LdidCp1251;
        if (s.codePageFrom) {
            const QString source = pathOf(*s.codePageFrom);
            const TableLock lock(files_, source, LockMode::Shared);
            const auto from = snapshots().current(source);
            // A table told apart by its bytes alone gives the byte of the code
            // page it was read in, so that other readers need not guess again.
            languageDriver = TextCodec::forLanguageDriver(from->header().languageDriver)
                                 ? from->header().languageDriver
                                 : TextCodec::languageDriverOf(from->codec());
        }
        snapshots().forget(pathOf(s.table));
        TableWriter::create(files_, pathOf(s.table), s.fields, languageDriver, connection_.today());
    }

private:
    TableSnapshots& snapshots() const { return connection_.snapshots(); }

    // Runs a write of the table and brings the connection's version of it up
    // to date; a write that fails part way leaves no version kept.
    template <typename Write>
    void writing(const QString& path, const std::shared_ptr<const TableData>& before,
                 const std::vector<std::uint32_t>& changed, Write write)
    {
        try {
            write();
        } catch (...) {
            snapshots().forget(path);
            throw;
        }
        snapshots().written(path, before, changed);
    }

    Connection& connection_;
    FileSystem& files_;
    const QueryParameters& parameters_;
};

template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

std::shared_ptr<const ResultSet> StatementRunner::select(const QString& text)
{
    const SqlStatement statement = parseSql(text);
    const auto* s = std::get_if<SelectStatement>(&statement);
    if (!s) {
        throw StoreError(
            StoreError::Kind::Refused,
            QStringLiteral("Запрос «%1» не возвращает строк.")
                .arg(QString(text).replace(QLatin1String("\r\n"), QLatin1String(" "))));
    }
    return Run(connection_, parameters_).select(*s);
}

void StatementRunner::execute(const QString& text)
{
    const SqlStatement statement = parseSql(text);
    Run run(connection_, parameters_);
    std::visit(Overloaded{
                   [&](const SelectStatement& s) { run.select(s); },
                   [&](const InsertValuesStatement& s) { run.insertValues(s); },
                   [&](const InsertSelectStatement& s) { run.insertSelect(s); },
                   [&](const UpdateStatement& s) { run.update(s); },
                   [&](const DeleteStatement& s) { run.remove(s); },
                   [&](const RecallStatement& s) { run.recall(s); },
                   [&](const CreateTableStatement& s) { run.create(s); },
               },
               statement);
}

} // namespace korvel
