// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/import/CatalogueImport.h"

#include <QFileInfo>

#include "store/QueryStatement.h"
#include "store/UndoSteps.h"
#include "store/engine/Query.h"
#include "store/engine/ResultSet.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"
#include "store/engine/TableData.h"
#include "store/engine/TextCodec.h"

namespace korvel::import {

using records::EditedDisc;
using records::NewDisc;
using schema::Field;

namespace {

constexpr int TextLimit = 100; // the catalogue's text columns hold 100 characters

// The title as the catalogue compares it: the blanks that pad a column do not count.
QString comparedTitle(const QString& title)
{
    // Only trailing spaces go: "Jazz  " becomes "Jazz", while leading blanks and tabs still tell
    // two titles apart. A title of nothing but spaces becomes empty.
    qsizetype end = title.size();
    while (end > 0 && title[end - 1] == u' ')
        --end;
    return title.left(end);
}

// Whether the catalogue's code page surely holds every character of text,
// told without encoding it: ASCII always, the Russian alphabet in cp1251 and
// cp866. Anything else is left to the code page itself.
bool fitsCodePage(const TextCodec& codec, const QString& text)
{
    // Compares addresses, not names, which works because cp1251() and cp866() each return one
    // static object.
    const bool cyrillic = &codec == &TextCodec::cp1251() || &codec == &TextCodec::cp866();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            continue;
        if (cyrillic && ((u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451))
            continue;
        // False means only that the answer is not known here; the caller then runs the full
        // encode, which decides.
        return false;
    }
    return true;
}

QString capitalized(const QString& word)
{
    // The empty case is tested first because front() needs at least one character.
    return word.isEmpty() ? word : word.front().toUpper() + word.mid(1);
}

} // namespace

// --- The catalogue as it stands -------------------------------------------------

CatalogueDiscs CatalogueDiscs::read(Query& query, const QString& table)
{
    openStatement(query, QStringLiteral("select * from ") + table);
    CatalogueDiscs discs;
    // The pointer is kept after the query closes, so it must point at something that outlives the
    // result, as TextCodec's static codecs do.
    discs.codec_ = &query.result()->table()->codec();
    auto column = [&](Field field) { return query.columnIndex(schema::fieldName(field)); };
    const int nam = column(Field::Nam);
    const int typ = column(Field::Typ);
    const int gen = column(Field::Gen);
    const int own = column(Field::Own);
    const int wher = column(Field::Wher);
    const int dat = column(Field::Dat);
    const int dat2 = column(Field::Dat2);
    const int comm = column(Field::Comm);
    // A negative index stands for a column the table lacks, which then reads as empty text in
    // every row instead of failing.
    auto value = [&](int row, int c) { return c < 0 ? QString() : query.value(row, c); };
    const int rows = query.rowCount();
    discs.discs_.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        EditedDisc disc;
        disc.title = comparedTitle(value(r, nam));
        // The key holds the title under which the stored row is looked up later, so it must stay
        // as read even if the title were edited.
        disc.key = disc.title;
        disc.type = value(r, typ);
        disc.genre = value(r, gen);
        disc.owner = value(r, own);
        disc.user = value(r, wher);
        // An unreadable or empty date becomes an invalid QDate. The planner relies on this:
        // newer() lets any dated row beat it, and merge() replaces it with a real date.
        disc.recorded = ShortDate::parse(value(r, dat)).value_or(QDate());
        if (const auto due = ShortDate::parse(value(r, dat2)))
            disc.returnBy = *due;
        disc.comment = value(r, comm);
        disc.hadComment = !disc.comment.isEmpty();
        // The first of two rows of one title is the one the catalogue shows first.
        if (!discs.byTitle_.contains(disc.title))
            discs.byTitle_.insert(disc.title, qsizetype(discs.discs_.size()));
        discs.discs_.push_back(std::move(disc));
    }
    query.close();
    return discs;
}

const EditedDisc* CatalogueDiscs::find(const QString& title) const
{
    // The map's keys were stripped of padding in read(), so the argument gets the same treatment.
    // The result points into discs_ and is good only while that vector is left unchanged.
    const auto it = byTitle_.constFind(comparedTitle(title));
    return it == byTitle_.cend() ? nullptr : &discs_[size_t(*it)];
}

// --- Deciding ---------------------------------------------------------------------

ImportPlanner::ImportPlanner(const CatalogueDiscs& catalogue, const ImportSettings& settings)
    : catalogue_(catalogue), settings_(settings)
{
}

QString ImportPlanner::cell(const SourceRow& row, Field field) const
{
    // An unmapped column and a row too short to reach its column both give empty text. Where that
    // differs from a cell that is really empty, merge() asks mapped() instead.
    const int column = settings_.mapping[field];
    return column >= 0 && column < row.values.size() ? row.values[column] : QString();
}

// Turns a source row into a disc ready to store, or stops with the reason in refusal. Checks run
// from title to dates to text, and a refused candidate may be only partly filled, so callers must
// test refusal before using its values.
ImportPlanner::Candidate ImportPlanner::candidateOf(const SourceRow& row) const
{
    Candidate c;
    NewDisc& disc = c.disc;
    disc.title = cell(row, Field::Nam);
    disc.type = cell(row, Field::Typ);
    disc.genre = cell(row, Field::Gen);
    disc.owner = cell(row, Field::Own);
    disc.user = cell(row, Field::Wher);
    disc.comment = cell(row, Field::Comm);
    if (disc.title.trimmed().isEmpty()) {
        c.refusal = QStringLiteral("нет названия диска");
        return c;
    }
    auto date = [&](Field field) -> std::optional<QDate> {
        const QString text = cell(row, field);
        // Three outcomes: no value means the source gives no date, a valid date is used, and a
        // present but invalid one refuses the row. If both dates are bad, the refusal names the
        // second, since it overwrites the first.
        const auto parsed = importedDate(text, settings_.today);
        if (parsed && !parsed->isValid()) {
            // Both texts go into one arg() call, so a "%2" inside the cell's own text is not taken
            // for a placeholder.
            c.refusal = QStringLiteral("«%1» в поле «%2» не дата").arg(text, fieldTitle(field));
            return std::nullopt;
        }
        return parsed;
    };
    c.sourceDate = date(Field::Dat);
    disc.returnBy = date(Field::Dat2);
    if (!c.refusal.isEmpty())
        return c;
    // Noted before the defaults below are filled in; afterwards a given owner could not be told
    // from a default one, and merge() would overwrite stored owners with the default.
    c.ownerGiven = !disc.owner.isEmpty();
    c.holderGiven = !disc.user.isEmpty();
    if (disc.owner.isEmpty())
        disc.owner = settings_.owner;
    // Must follow the owner's default: with both cells empty, the holder becomes the default owner
    // from the settings.
    if (disc.user.isEmpty())
        disc.user = disc.owner;
    disc.recorded = c.sourceDate.value_or(settings_.today);

    const TextCodec& codec = catalogue_.codec();
    const std::pair<Field, const QString*> texts[] = {
        {Field::Nam, &disc.title}, {Field::Typ, &disc.type},  {Field::Gen, &disc.genre},
        {Field::Own, &disc.owner}, {Field::Wher, &disc.user}, {Field::Comm, &disc.comment}};
    for (const auto& [field, text] : texts) {
        // The length is in UTF-16 units and includes padding blanks. 100 passes and 101 is
        // refused; the comment field has no such limit.
        if (field != Field::Comm && text->size() > TextLimit) {
            c.refusal = QStringLiteral("в поле «%1» больше %2 знаков")
                            .arg(fieldTitle(field))
                            .arg(TextLimit);
            return c;
        }
        if (fitsCodePage(codec, *text))
            continue;
        const TextCodec::Encoded encoded = codec.encode(*text);
        if (encoded.badAt >= 0) {
            const qsizetype at = encoded.badAt;
            // A character outside the basic plane takes two units, and encode() reports the first.
            // Both are quoted so the message shows the whole character, not half of one.
            const bool pair = text->at(at).isHighSurrogate() && at + 1 < text->size();
            c.refusal = QStringLiteral("знак «%1» в поле «%2» не может храниться в этом каталоге")
                            .arg(text->mid(at, pair ? 2 : 1), fieldTitle(field));
            return c;
        }
    }
    return c;
}

// Runs the same checks as take(), so the preview refuses just the rows the import would. A refused
// row shows its recorded date as the source spells it, since the parsed one may be missing.
PreviewDisc ImportPlanner::preview(const SourceRow& row) const
{
    const Candidate c = candidateOf(row);
    PreviewDisc shown;
    shown.number = row.number;
    shown.refusal = c.refusal;
    const NewDisc& d = c.disc;
    shown.cells << d.title << d.type << d.genre << d.owner << d.user
                << (c.refusal.isEmpty() ? ShortDate::toText(d.recorded) : cell(row, Field::Dat))
                << (d.returnBy ? ShortDate::toText(*d.returnBy) : cell(row, Field::Dat2))
                << d.comment;
    return shown;
}

// Decides whether a repeated title replaces what is held. Under the choice that compares dates, an
// undated row never wins, a missing or invalid stored date always loses, and equal dates keep the
// stored disc: 5 May against 5 May is skipped.
bool ImportPlanner::newer(const Candidate& candidate, const std::optional<QDate>& stored) const
{
    if (settings_.duplicates == DuplicateChoice::Update)
        return true;
    if (settings_.duplicates == DuplicateChoice::Skip || !candidate.sourceDate)
        return false;
    return !stored || !stored->isValid() || *candidate.sourceDate > *stored;
}

void ImportPlanner::merge(EditedDisc& into, const Candidate& c) const
{
    // What the source gives replaces what the disc has; a column the source
    // leaves out, or an empty owner, holder or date, keeps the disc's own.
    // The title stays as the disc spells it: only padding blanks may differ.
    if (mapped(Field::Typ))
        into.type = c.disc.type;
    if (mapped(Field::Gen))
        into.genre = c.disc.genre;
    if (c.ownerGiven)
        into.owner = c.disc.owner;
    if (c.holderGiven)
        into.user = c.disc.user;
    if (c.sourceDate)
        into.recorded = *c.sourceDate;
    if (!into.recorded.isValid())
        into.recorded = settings_.today;
    // When the column is mapped but the row gives no date, this clears the disc's return date,
    // unlike the recorded date above, which is then kept.
    if (mapped(Field::Dat2))
        into.returnBy = c.disc.returnBy;
    if (mapped(Field::Comm))
        into.comment = c.disc.comment;
}

// Sorts a row into refused, skipped, update or addition. Titles already planned are looked up
// before the catalogue, which still holds the old values; otherwise a repeated title would be
// planned as a second update of the same disc.
void ImportPlanner::take(const SourceRow& row)
{
    ++plan_.rows;
    const Candidate c = candidateOf(row);
    if (!c.refusal.isEmpty()) {
        plan_.refused.push_back({row.number, c.refusal});
        return;
    }
    const QString key = comparedTitle(c.disc.title);
    if (const auto added = pendingAdd_.constFind(key); added != pendingAdd_.cend()) {
        // A title the source repeats, new to the catalogue.
        if (!newer(c, addedDates_[size_t(*added)])) {
            ++plan_.skipped;
            return;
        }
        // The later row replaces the earlier one whole, with no merge, as there is no stored disc
        // to keep values from. Its date must be replaced too, so the next repeat is compared with
        // the right row.
        plan_.additions[size_t(*added)] = c.disc;
        addedDates_[size_t(*added)] = c.sourceDate;
        ++plan_.updatedCount;
        return;
    }
    if (const auto updated = pendingUpdate_.constFind(key); updated != pendingUpdate_.cend()) {
        EditedDisc& disc = plan_.updates[size_t(*updated)];
        if (!newer(c, disc.recorded)) {
            ++plan_.skipped;
            return;
        }
        merge(disc, c);
        ++plan_.updatedCount;
        return;
    }
    if (const EditedDisc* existing = catalogue_.find(key)) {
        if (!newer(c, existing->recorded)) {
            ++plan_.skipped;
            return;
        }
        EditedDisc disc = *existing;
        merge(disc, c);
        pendingUpdate_.insert(key, qsizetype(plan_.updates.size()));
        plan_.updates.push_back(std::move(disc));
        // restores[i] must stay the untouched state of updates[i]: finish() and applyImport() use
        // one index for both.
        plan_.restores.push_back(*existing);
        ++plan_.updatedCount;
        return;
    }
    // The index is taken before the push, so it is the new disc's place. addedDates_ must grow
    // together with additions.
    pendingAdd_.insert(key, qsizetype(plan_.additions.size()));
    plan_.additions.push_back(c.disc);
    addedDates_.push_back(c.sourceDate);
}

ImportPlan ImportPlanner::finish()
{
    // A disc put back is found by the title the update gave it, and gets its
    // comment back even when it had none (as the empty text, which stores none).
    for (size_t i = 0; i < plan_.updates.size(); ++i) {
        plan_.restores[i].key = plan_.updates[i].title;
        plan_.restores[i].hadComment = true;
    }
    // Moves the plan out, so the planner is spent and must not take more rows.
    return std::move(plan_);
}

std::optional<ImportPlan> planImport(const CatalogueDiscs& catalogue, ImportSource& source,
                                     const ImportSettings& settings,
                                     const std::function<bool(qint64, qint64)>& progress)
{
    ImportPlanner planner(catalogue, settings);
    SourceRow row;
    qint64 rows = 0;
    while (source.next(row)) {
        planner.take(row);
        // Reports on rows 1024, 2048 and so on, as the low ten bits are then zero; a shorter
        // source never reports. A false answer drops the plan, and nothing has been written by
        // then.
        if (progress && (++rows & 0x3FF) == 0 && !progress(source.consumed(), source.size()))
            return std::nullopt;
    }
    ImportPlan plan = planner.finish();
    plan.rowWord = source.rowWord();
    return plan;
}

std::vector<PreviewDisc> previewDiscs(const CatalogueDiscs& catalogue, ImportSource& source,
                                      const ImportSettings& settings, int count)
{
    const ImportPlanner planner(catalogue, settings);
    std::vector<PreviewDisc> discs;
    SourceRow row;
    // Refused rows count towards the limit too. The count is tested first, so no row beyond the
    // last one shown is read from the source.
    while (int(discs.size()) < count && source.next(row))
        discs.push_back(planner.preview(row));
    return discs;
}

// --- Writing ----------------------------------------------------------------------

void applyImport(Query& query, const QString& table, const ImportPlan& plan)
{
    // Declared outside the try so the handler knows how many updates succeeded. If the third
    // update throws, done is 2, and updates 1 and 0 are put back.
    size_t done = 0;
    try {
        for (; done < plan.updates.size(); ++done)
            executeStatement(query, records::updateDisc(table, plan.updates[done]));
        if (!plan.additions.empty())
            executeStatement(query, records::insertDiscs(table, plan.additions));
    } catch (const StoreError& error) {
        // The one insert stores all its discs or none; the updates before it
        // are put back, last first.
        for (size_t k = done; k-- > 0;) {
            try {
                executeStatement(query, records::updateDisc(table, plan.restores[k]));
            } catch (const StoreError&) {
                // Keeps the first error's kind and text and adds how many discs still hold
                // imported values. Going backwards, a failure at k leaves discs 0 to k, which is k
                // + 1.
                throw StoreError(error.kind(),
                                 error.text() +
                                     QStringLiteral(" Прежние значения %1 обновлённых дисков "
                                                    "вернуть не удалось: каталог можно вернуть "
                                                    "к копии, сохранённой перед импортом.")
                                         .arg(k + 1));
            }
        }
        // Everything was put back, so the original error goes on to the caller unchanged.
        throw;
    }
}

QString importWhat(const QString& sourceName)
{
    return QStringLiteral("импорт из файла «%1»").arg(sourceName);
}

undo::UndoStep applyImportAsStep(Query& query, const QString& table, const ImportPlan& plan,
                                 const QString& sourceName)
{
    // The record count and the old rows must be taken before the import: the count marks where the
    // appended records begin, and the updates overwrite the old rows.
    const std::uint32_t firstRecord = undo::recordCount(query, table);
    std::vector<undo::SeenRows> before;
    before.reserve(plan.updates.size());
    for (const EditedDisc& disc : plan.updates)
        before.push_back(undo::rowsTitled(query, table, disc.key));
    applyImport(query, table, plan);
    undo::UndoStep step;
    step.what = importWhat(sourceName);
    // Reached only when the import succeeded, as applyImport() throws otherwise. Each action pairs
    // the rows seen before with the title the disc has now.
    for (size_t i = 0; i < plan.updates.size(); ++i)
        step.actions.push_back(undo::restoreRewritten(query, before[i], plan.updates[i].title));
    if (!plan.additions.empty())
        step.actions.push_back(undo::deleteAppended(query, table, firstRecord));
    return step;
}

void refuseCatalogueAsSource(const QString& source, const QString& tablePath)
{
    const QFileInfo chosen(source);
    const QFileInfo table(tablePath);
    const QString canonical = chosen.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist, so without the first test two
    // missing files would count as the same one. Resolving links also catches the catalogue chosen
    // by another route.
    bool same = !canonical.isEmpty() && canonical == table.canonicalFilePath();
    // The catalogue's memo file is refused as well: same folder, same base name, and the suffix
    // dbt in any letter case, such as discs.DBT beside discs.dbf.
    if (!same && chosen.canonicalPath() == table.canonicalPath() &&
        chosen.completeBaseName() == table.completeBaseName() &&
        chosen.suffix().compare(QLatin1String("dbt"), Qt::CaseInsensitive) == 0)
        same = true;
    if (same) {
        throw StoreError(StoreError::Kind::Refused,
                         QStringLiteral("Файл %1 - это сам открытый каталог: импортировать его в "
                                        "себя нельзя. Выберите другой файл.")
                             .arg(chosen.fileName()));
    }
}

QString summary(const ImportPlan& plan)
{
    return QStringLiteral("Добавлено дисков: %1. Обновлено: %2. Пропущено: %3. Не принято: %4.")
        .arg(plan.added())
        .arg(plan.updated())
        .arg(plan.skipped)
        .arg(plan.refused.size());
}

QString refusedList(const ImportPlan& plan)
{
    QString text;
    // The source's own word for a row starts each line, so a word "строка" and row 7 give "Строка
    // 7: " and the reason. With nothing refused the text is empty.
    const QString word = capitalized(plan.rowWord);
    for (const RefusedRow& row : plan.refused)
        text += QStringLiteral("%1 %2: %3\n").arg(word).arg(row.number).arg(row.reason);
    return text;
}

} // namespace korvel::import
