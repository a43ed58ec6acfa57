// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>

#include "store/CatalogueSchema.h"
#include "store/CatalogueView.h"
#include "store/engine/Query.h"

namespace korvel {

// The filter items of the "Отбор" menu, in menu order. Count is no item: it
// closes the list, so the tables sized by it learn of a new item at once.
enum class FilterItem {
    OwnDiscs,
    OthersDiscs,
    ChooseOwner,
    LentDiscs,
    ChooseUser,
    Games,
    Software,
    Video,
    Music,
    AudioCd,
    ChooseType,
    ChooseGenre,
    Overdue,
    ChooseRecordDate,
    ChooseReturnDate,
    Count
};
inline constexpr int FilterItemCount = static_cast<int>(FilterItem::Count);

// The sort items of the "Упорядочить" menu, in menu order, one per shown column.
enum class SortItem {
    ByTitle,
    ByType,
    ByGenre,
    ByOwner,
    ByUser,
    ByRecordDate,
    ByReturnDate,
    Count
};
inline constexpr int SortItemCount = static_cast<int>(SortItem::Count);

// What the grid shows: at most one filter, at most one sort, and the values the
// pickers and pop-up commands chose, as the user sees them (the statement
// builder quotes them). Nothing of it is saved.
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

// The sub-menus of "Отбор", in menu order.
enum class FilterMenu { ByOwner, ByUser, ByTypeAndGenre, ByDate, Count };
inline constexpr int FilterMenuCount = static_cast<int>(FilterMenu::Count);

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
    Chosen,      // followed by the chosen value, quoted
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
    int shortcut;  // a Qt::Key, 0 for none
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

// The filter items of the grid's pop-up menu: the selected disc's owner or
// holder as the chosen value. Their captions and hints name that value.
enum class PopupFilter { OwnersDiscs, HoldersDiscs, Count };
inline constexpr int PopupFilterCount = static_cast<int>(PopupFilter::Count);

struct PopupFilterInfo
{
    PopupFilter filter;
    const char* designerName;
    FilterItem item;
    QString field; // the column whose value of the current row is chosen
    QString caption;
    QString hint;
    QString shownCaption; // followed by the value when the pop-up opens
    QString shownHint;    // likewise
};

const FilterItemInfo& filterInfo(FilterItem item);
const SortItemInfo& sortInfo(SortItem item);
const PopupFilterInfo& popupFilterInfo(PopupFilter filter);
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

// The view query: its statement (lines and the parameter "pd" when a date
// filter is active) and the overdue filter's reference date text.
struct ViewQuery
{
    ViewStatement statement;
    QString todayText; // set only by the overdue filter
};

// Builds the statement for the selection; owner is the current user's name.
// Throws StoreError when a chosen date text is not a date.
ViewQuery buildViewQuery(const ViewSelection& selection, const QString& baseFile,
                         const QString& owner, const QDate& today);

// Status panel 1 for the selection's filter: "Все диски" when there is none.
QString filterCaption(const ViewSelection& selection);

} // namespace korvel
