// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "store/CatalogueStatements.h"
#include "store/Undo.h"
#include "store/import/ImportMapping.h"
#include "store/import/ImportSource.h"

namespace korvel {

class Query;
class TextCodec;

namespace import {

// What an import does with a disc whose title the catalogue (or an earlier
// row of the source) already has.
enum class DuplicateChoice {
    Skip,
    Update,
    // Update only when the imported «Дата записи», which every change sets to
    // the day, is later than the disc's: two copies of one catalogue merge.
    UpdateNewer,
};

struct ImportSettings
{
    ImportMapping mapping;
    DuplicateChoice duplicates = DuplicateChoice::Skip;
    QString owner; // the current user: the owner of a disc the source gives none
    QDate today;   // the record date of a disc the source gives none
};

// A row that cannot be stored, and why, in the user's words.
struct RefusedRow
{
    qint64 number = 0;
    QString reason;
};

// The catalogue's discs as they stand, by title as the catalogue compares
// titles (exactly, the blanks that pad a column aside).
class CatalogueDiscs
{
public:
    // Reads every disc of table through query; throws StoreError.
    static CatalogueDiscs read(Query& query, const QString& table);

    const records::EditedDisc* find(const QString& title) const;
    const TextCodec& codec() const { return *codec_; }
    qsizetype size() const { return qsizetype(discs_.size()); }

private:
    std::vector<records::EditedDisc> discs_; // key, title and values as stored
    QHash<QString, qsizetype> byTitle_;
    const TextCodec* codec_ = nullptr;
};

// What an import will do, decided before anything is written.
struct ImportPlan
{
    std::vector<records::NewDisc> additions;
    std::vector<records::EditedDisc> updates;
    std::vector<records::EditedDisc> restores; // each update's disc as it was
    qint64 rows = 0;
    qint64 skipped = 0;
    std::vector<RefusedRow> refused;
    QString rowWord = QStringLiteral("строка");

    qsizetype added() const { return qsizetype(additions.size()); }
    qsizetype updated() const { return updatedCount; }
    qsizetype updatedCount = 0;
    bool changesNothing() const { return additions.empty() && updates.empty(); }
};

// One source row as the disc it becomes, for the preview: the catalogue's
// eight columns as texts (dates as the grid writes them), or why it cannot be.
struct PreviewDisc
{
    qint64 number = 0;
    QStringList cells;
    QString refusal;
};

// Decides row by row; holds the discs to add and update, never the source.
class ImportPlanner
{
public:
    ImportPlanner(const CatalogueDiscs& catalogue, const ImportSettings& settings);

    void take(const SourceRow& row);
    ImportPlan finish();

    // The row as a disc, without deciding anything about duplicates.
    PreviewDisc preview(const SourceRow& row) const;

private:
    struct Candidate
    {
        records::NewDisc disc;
        std::optional<QDate> sourceDate; // «Дата записи» as the source gives it
        bool ownerGiven = false;
        bool holderGiven = false;
        QString refusal;
    };
    Candidate candidateOf(const SourceRow& row) const;
    QString cell(const SourceRow& row, schema::Field field) const;
    bool mapped(schema::Field field) const { return settings_.mapping[field] >= 0; }
    void merge(records::EditedDisc& into, const Candidate& candidate) const;
    bool newer(const Candidate& candidate, const std::optional<QDate>& stored) const;

    const CatalogueDiscs& catalogue_;
    ImportSettings settings_;
    ImportPlan plan_;
    QHash<QString, qsizetype> pendingAdd_;         // title -> index into additions
    QHash<QString, qsizetype> pendingUpdate_;      // title -> index into updates
    std::vector<std::optional<QDate>> addedDates_; // each addition's date as the source gives it
};

// Reads the whole source into a plan. progress(consumed, size) is called now
// and then and returns false to cancel: then nullopt, nothing decided.
std::optional<ImportPlan> planImport(const CatalogueDiscs& catalogue, ImportSource& source,
                                     const ImportSettings& settings,
                                     const std::function<bool(qint64, qint64)>& progress = {});

// The first rows of the source as discs.
std::vector<PreviewDisc> previewDiscs(const CatalogueDiscs& catalogue, ImportSource& source,
                                      const ImportSettings& settings, int count);

// Writes the plan: the updates, then every addition in one insert. A
// failure part way puts the updated discs back as they were, so the
// catalogue is left as it was, and throws the StoreError that stopped it.
void applyImport(Query& query, const QString& table, const ImportPlan& plan);

// applyImport, returning the one step back that takes the whole import back:
// the added discs deleted, the updated ones given their values again.
undo::UndoStep applyImportAsStep(Query& query, const QString& table, const ImportPlan& plan,
                                 const QString& sourceName);
// The status bar's name of an import: «импорт из файла «list.csv»».
QString importWhat(const QString& sourceName);

// Throws StoreError when source is the catalogue's own table or memo file
// (tablePath: the table's full path): importing a catalogue into itself
// would read what it writes.
void refuseCatalogueAsSource(const QString& source, const QString& tablePath);

// «Добавлено дисков: 3, обновлено: 1, пропущено: 0, не принято: 2.»
QString summary(const ImportPlan& plan);
// The refused rows, one a line: «Строка 5: нет названия диска».
QString refusedList(const ImportPlan& plan);

} // namespace import
} // namespace korvel
