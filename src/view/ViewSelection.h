// SPDX-License-Identifier: GPL-3.0-or-later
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
    OwnDiscs,         // N9
    OthersDiscs,      // N11
    ChooseOwner,      // N12
    LentDiscs,        // J1
    ChooseUser,       // N37
    Games,            // N15
    Software,         // N14
    Video,            // N16
    Music,            // N17
    AudioCd,          // CD1
    ChooseType,       // N33
    ChooseGenre,      // N48
    Overdue,          // N68
    ChooseRecordDate, // N19
    ChooseReturnDate, // N60
};
inline constexpr int FilterItemCount = 15;

// The seven sort items of the "Упорядочить" menu, in menu order.
enum class SortItem {
    ByTitle,      // N21
    ByType,       // N22
    ByGenre,      // N50
    ByOwner,      // N34
    ByUser,       // N70
    ByRecordDate, // N35
    ByReturnDate, // N71
};
inline constexpr int SortItemCount = 7;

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

// The four sub-menus of "Отбор", in menu order.
enum class FilterMenu {
    ByOwner,        // N10
    ByUser,         // N36
    ByTypeAndGenre, // N13
    ByDate,         // N18
};
inline constexpr int FilterMenuCount = 4;

struct FilterMenuInfo
{
    FilterMenu menu;
    const char* designerName;
    QString caption;
};

// What completes a filter's where line.
enum class FilterValue {
    None,        // the line is complete as written
    CurrentUser, // followed by the current user's name, quoted
    Chosen,      // followed by the chosen value as the selection keeps it
    Today,       // parameter pd: today's date text
    ChosenDate,  // parameter pd: the chosen date
};

// One item of the "Отбор" menu: everything the menu, the view query and the
// status bar know of it.
struct FilterItemInfo
{
    FilterItem item;
    const char* designerName;
    FilterMenu menu;
    bool separatorBefore; // a line above the item in its sub-menu
    QString caption;
    QString hint;
    int shortcut; // a Qt::Key, 0 for none
    int filterCode;
    QString where; // the where line, completed as value says
    FilterValue value;
    // Where the selection keeps the chosen value of a picker's filter; such an
    // item opens its picker, and its status caption ends with the value.
    QString ViewSelection::*chosen;
    QString statusCaption; // status panel 1 while the filter is on
    QString prompt;        // status panel 0 while its picker is open
};

// One item of the "Упорядочить" menu.
struct SortItemInfo
{
    SortItem item;
    const char* designerName;
    QString caption;
    QString hint;
    QString orderLine;
    int column;
    QString markedTitle; // the column's title while the sort is on
};

// The two filter items of the grid's pop-up menu: the selected disc's owner or
// holder as the chosen value. Their captions and hints name that value.
struct PopupFilterInfo
{
    const char* designerName;
    FilterItem item;
    QString field; // the column whose value of the current row is chosen
    QString caption;
    QString hint;
    QString shownCaption; // followed by the value when the pop-up opens
    QString shownHint;    // likewise
};
inline constexpr int PopupFilterCount = 2;

const FilterItemInfo& filterInfo(FilterItem item);
const SortItemInfo& sortInfo(SortItem item);
std::span<const FilterItemInfo> filterItems();         // menu order
std::span<const SortItemInfo> sortItems();             // menu order
std::span<const FilterMenuInfo> filterMenus();         // menu order
std::span<const PopupFilterInfo> popupFilters();       // menu order
std::optional<SortItem> sortItemForColumn(int column); // 1..7; none for "#" and others

// The grid's plain titles, columns 0 to 7.
const std::array<QString, schema::GridColumnCount>& plainTitles();

// Hints of the two cancel items and the toolbar button showall.
QString cancelFilterHint();
QString cancelSortHint();
QString showAllHint();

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
