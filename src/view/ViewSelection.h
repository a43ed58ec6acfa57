#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>

#include "store/CatalogueSchema.h"
#include "store/engine/Query.h"

namespace korvel {

// The fifteen filter items of the "Отбор" menu, in menu order.
enum class FilterItem {
    OwnDiscs,         // N9  "Cвои диски"
    OthersDiscs,      // N11 "Чужие диски"
    ChooseOwner,      // N12 "Выбрать владельца"
    LentDiscs,        // J1  "Отданные диски"
    ChooseUser,       // N37 "Выбрать пользователя"
    Games,            // N15 "Игры"
    Software,         // N14 "Софт"
    Video,            // N16 "Видео"
    Music,            // N17 "Музыка"
    AudioCd,          // CD1 "Аудио CD"
    ChooseType,       // N33 "Выбрать тип"
    ChooseGenre,      // N48 "Выбрать жанр"
    Overdue,          // N68 "Просроченные диски"
    ChooseRecordDate, // N19 "Выбрать дату записи"
    ChooseReturnDate, // N60 "Выбрать дату возврата"
};
inline constexpr int FilterItemCount = 15;

// The seven sort items of the "Упорядочить" menu, in menu order.
enum class SortItem {
    ByTitle,      // N21 "По названию"
    ByType,       // N22 "По типу"
    ByGenre,      // N50 "По жанру"
    ByOwner,      // N34 "По владельцу"
    ByUser,       // N70 "По пользователю"
    ByRecordDate, // N35 "По дате записи"
    ByReturnDate, // N71 "По дате возврата"
};
inline constexpr int SortItemCount = 7;

struct FilterItemInfo
{
    FilterItem item;
    const char* designerName;
    QString caption;
    QString hint;
    int filterCode;
    QString prompt; // status panel 0 while its picker is open; empty for fixed filters
};

struct SortItemInfo
{
    SortItem item;
    const char* designerName;
    QString caption;
    QString hint;
    QString orderLine;
    int column;
    QString markedTitle;
};

const FilterItemInfo& filterInfo(FilterItem item);
const SortItemInfo& sortInfo(SortItem item);
std::span<const FilterItemInfo> filterItems();         // menu order
std::span<const SortItemInfo> sortItems();             // menu order
std::optional<SortItem> sortItemForColumn(int column); // 1..7; none for "#" and others

// The grid's plain titles, columns 0 to 7.
const std::array<QString, schema::GridColumnCount>& plainTitles();

// Hints of the two cancel items and the toolbar button showall.
QString cancelFilterHint();
QString cancelSortHint();
QString showAllHint();

// What the grid shows: at most one filter, at most one sort, and the values the
// pickers and pop-up commands chose. The text values (owner, user, type, genre)
// are kept already quoted, the dates as picked. Nothing of it is saved.
struct ViewSelection
{
    std::optional<FilterItem> filter;
    std::optional<SortItem> sort;

    QString OwnerValue;
    QString UserValue;
    QString TypeValue;
    QString GenreValue;
    QString RecordDateValue;
    QString ReturnDateValue;
};

// The view query: its lines, its one parameter "pd" when a date filter is
// active, and the overdue filter's reference date text.
struct ViewQuery
{
    QStringList lines;
    std::optional<Query::ParameterValue> pd;
    QString todayText; // set only by the overdue filter
};

// Builds the statement for the selection. quotedOwner is the current user's name
// already quoted. Throws StoreError when a chosen date text is not a date.
ViewQuery buildViewQuery(const ViewSelection& selection, const QString& baseFile,
                         const QString& quotedOwner, const QDate& today);

// Status panel 1 for a filter code: "Все диски" for 0; nullopt for a code that
// is not a filter's (the panel then keeps its text).
std::optional<QString> filterCaption(int filterCode, const ViewSelection& selection);

} // namespace korvel
