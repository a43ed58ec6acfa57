// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/ViewSelection.h"

#include <type_traits>

#include "store/CatalogueStatements.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

namespace korvel {

namespace {

using S = QString;

using V = FilterValue;
using M = FilterMenu;
using Sel = ViewSelection;

// The rows in menu order; a row's place is its FilterItem's value.
std::span<const FilterItemInfo, FilterItemCount> filterTable()
{
    // "Cвои диски" begins with the Latin capital C, as the menu always had it;
    // its status caption is all Cyrillic.
    static const FilterItemInfo table[] = {
        {FilterItem::OwnDiscs,
         "N9",
         M::ByOwner,
         false,
         S("Cвои диски"),
         S("Показать только свои диски"),
         Qt::Key_F5,
         S("where own="),
         V::CurrentUser,
         nullptr,
         S("Свои диски"),
         {}},
        {FilterItem::OthersDiscs,
         "N11",
         M::ByOwner,
         false,
         S("Чужие диски"),
         S("Показать все диски кроме своих"),
         Qt::Key_F6,
         S("where own <> "),
         V::CurrentUser,
         nullptr,
         S("Чужие диски"),
         {}},
        {FilterItem::ChooseOwner, "N12", M::ByOwner, true, S("Выбрать владельца"),
         S("Показать только диски выбранного владельца"), 0, S("where own="), V::Chosen,
         &Sel::OwnerValue, S("Владелец: "), S("Выберите владельца")},
        {FilterItem::LentDiscs,
         "J1",
         M::ByUser,
         false,
         S("Отданные диски"),
         S("Показать все отданные диски"),
         Qt::Key_F7,
         S("where wher <> "),
         V::CurrentUser,
         nullptr,
         S("Отданные диски"),
         {}},
        {FilterItem::ChooseUser, "N37", M::ByUser, true, S("Выбрать пользователя"),
         S("Показать только диски находящиеся у выбранного пользователя"), 0, S("where wher="),
         V::Chosen, &Sel::UserValue, S("Пользователь: "),
         S("Выберите человека, у которого сейчас ваши диски")},
        {FilterItem::Games,
         "N15",
         M::ByTypeAndGenre,
         false,
         S("Игры"),
         S("Показать только Игровые диски"),
         0,
         S("where typ='Игры'"),
         V::None,
         nullptr,
         S("Игровые диски"),
         {}},
        {FilterItem::Software,
         "N14",
         M::ByTypeAndGenre,
         false,
         S("Софт"),
         S("Показать только диски с софтом"),
         0,
         S("where typ='Софт'"),
         V::None,
         nullptr,
         S("Диски с СОФТом"),
         {}},
        {FilterItem::Video,
         "N16",
         M::ByTypeAndGenre,
         false,
         S("Видео"),
         S("Показать только диски с видео"),
         0,
         S("where typ='Видео'"),
         V::None,
         nullptr,
         S("Видео диски"),
         {}},
        {FilterItem::Music,
         "N17",
         M::ByTypeAndGenre,
         false,
         S("Музыка"),
         S("Показать только музыкальные (MP3/WMA) диски"),
         0,
         S("where typ='Музыка'"),
         V::None,
         nullptr,
         S("MP3/WMA диски"),
         {}},
        {FilterItem::AudioCd,
         "CD1",
         M::ByTypeAndGenre,
         false,
         S("Аудио CD"),
         S("Показать только Аудио диски"),
         0,
         S("where typ='Аудио CD'"),
         V::None,
         nullptr,
         S("Аудио диски"),
         {}},
        {FilterItem::ChooseType, "N33", M::ByTypeAndGenre, true, S("Выбрать тип"),
         S("Показать только диски выбранного типа"), 0, S("where typ="), V::Chosen, &Sel::TypeValue,
         S("Тип: "), S("Выберите тип дисков")},
        {FilterItem::ChooseGenre, "N48", M::ByTypeAndGenre, false, S("Выбрать жанр"),
         S("Показать только диски выбранного жанра"), 0, S("where gen="), V::Chosen,
         &Sel::GenreValue, S("Жанр: "), S("Выберите жанр дисков")},
        {FilterItem::Overdue,
         "N68",
         M::ByDate,
         false,
         S("Просроченные диски"),
         S("Показать все диски, дата возврата которых меньше текущей"),
         Qt::Key_F8,
         S("where dat2<:pd"),
         V::Today,
         nullptr,
         S("Просроченные диски"),
         {}},
        {FilterItem::ChooseRecordDate, "N19", M::ByDate, true, S("Выбрать дату записи"),
         S("Показать только диски с выбранной датой изменения записи"), 0, S("where dat=:pd"),
         V::ChosenDate, &Sel::RecordDateValue, S("Дата записи: "),
         S("Выберите дату изменения записи")},
        {FilterItem::ChooseReturnDate, "N60", M::ByDate, false, S("Выбрать дату возврата"),
         S("Показать только диски с выбранной датой  возврата"), 0, S("where dat2=:pd"),
         V::ChosenDate, &Sel::ReturnDateValue, S("Дата возврата: "),
         S("Выберите дату возврата дисков")},
    };
    // The array takes its size from the rows, so a missing or extra row stops the build here. The
    // order of rows is not checked here; filterInfo() asserts it when a row is looked up.
    static_assert(std::extent_v<decltype(table)> == FilterItemCount);
    return table;
}

// A row's place is its FilterMenu value, the same value the filter rows name in their menu field.
// The array is static, so the returned span stays valid after the call.
std::span<const FilterMenuInfo, FilterMenuCount> filterMenuTable()
{
    static const FilterMenuInfo table[] = {
        {M::ByOwner, "N10", S("По владелецу")},
        {M::ByUser, "N36", S("По пользователю")},
        {M::ByTypeAndGenre, "N13", S("По типу и жанру")},
        {M::ByDate, "N18", S("По дате")},
    };
    static_assert(std::extent_v<decltype(table)> == FilterMenuCount);
    return table;
}

// Each row points to a picker's filter through item, so the pop-up command shares that filter's
// where line and its place in ViewSelection. OwnersDiscs, for example, leads to ChooseOwner, hence
// to "where own=" and OwnerValue.
std::span<const PopupFilterInfo, PopupFilterCount> popupFilterTable()
{
    // The shown captions and hints end with a space because the value is put straight after them:
    // "Диски у " and a holder X give "Диски у X".
    static const PopupFilterInfo table[] = {
        {PopupFilter::OwnersDiscs, "N47", FilterItem::ChooseOwner,
         schema::fieldName(schema::Field::Own), S("Диски"),
         S("Показать все диски владельца данного диска"), S("Диски "), S("Показать все диски ")},
        {PopupFilter::HoldersDiscs, "N46", FilterItem::ChooseUser,
         schema::fieldName(schema::Field::Wher), S("Диски у"),
         S("Показать все диски находящиеся у пользователя данного диска"), S("Диски у "),
         S("Показать все диски находящиеся у ")},
    };
    // A new PopupFilter without its row stops the build here.
    static_assert(std::extent_v<decltype(table)> == PopupFilterCount);
    return table;
}

// The rows follow the SortItem values, as sortInfo() indexes by them. column is always one more
// than the row's place, since grid column 0 is the row number: ByGenre has the value 2 and column
// 3.
std::span<const SortItemInfo, SortItemCount> sortTable()
{
    static const SortItemInfo table[] = {
        {SortItem::ByTitle, "N21", S("По названию"),
         S("Упорядочить диски по названию (в алфавитном порядке)"), S("order by nam"), 1,
         S("Название CD *")},
        {SortItem::ByType, "N22", S("По типу"),
         S("Упорядочить диски по типу (в алфавитном порядке)"), S("order by typ"), 2, S("Тип *")},
        {SortItem::ByGenre, "N50", S("По жанру"),
         S("Упорядочить диски по жанру (в алфавитном порядке)"), S("order by gen"), 3, S("Жанр *")},
        {SortItem::ByOwner, "N34", S("По владельцу"),
         S("Упорядочить диски по владельцу (в алфавитном порядке)"), S("order by own"), 4,
         S("Владелец *")},
        {SortItem::ByUser, "N70", S("По пользователю"),
         S("Упорядочить диски по пользователю (в алфавитном порядке)"), S("order by wher"), 5,
         S("У кого диск *")},
        {SortItem::ByRecordDate, "N35", S("По дате записи"),
         S("Упорядочить диски по дате записи (в алфавитном порядке)"), S("order by dat"), 6,
         S("Дата записи *")},
        {SortItem::ByReturnDate, "N71", S("По дате возврата"),
         S("Упорядочить диски по дате возврата (в алфавитном порядке)"), S("order by dat2"), 7,
         S("Дата возврата *")},
    };
    // Catches a missing or extra row; a wrong order shows only in the assertion of sortInfo().
    static_assert(std::extent_v<decltype(table)> == SortItemCount);
    // Ties the sort items to the grid: a column added to the schema without a sort item, or the
    // other way round, does not compile. The 1 taken off is the row number's column.
    static_assert(SortItemCount == schema::GridColumnCount - 1,
                  "every column the grid shows after the row number has its sort item");
    return table;
}

// The selection keeps dates as text, so the text is parsed each time a statement is built. A
// picker has already checked what it passes on, but this function does not rely on that and
// refuses any text that does not parse.
QDate chosenDate(const QString& text)
{
    if (const auto date = ShortDate::parse(text))
        return *date;
    // Thrown as a StoreError so that it takes the same path as a failed query: a picker whose
    // apply_ lets it through shows it and stays open.
    throw StoreError(
        StoreError::Kind::Refused,
        S("Дата \"%1\" не является датой в формате %2.").arg(text, ShortDate::readerPattern()));
}

// A chosen value as status panel 1 shows it: a text as the statement writes
// it, quotes included; a date as picked.
QString shownValue(const FilterItemInfo& info, const ViewSelection& selection)
{
    // info.chosen must not be null here; filterCaption() tests it before calling. It is a pointer
    // to a member, so the row says which field to read and the selection supplies the object.
    const QString& value = selection.*info.chosen;
    return info.value == FilterValue::Chosen ? records::quotedValue(value) : value;
}

} // namespace

// Finds the row by using the enum value as an index, without a search: Games has the value 5 and
// is the sixth row. FilterItem::Count is not a valid argument, as it would index one past the end.
const FilterItemInfo& filterInfo(FilterItem item)
{
    const FilterItemInfo& info = filterTable()[static_cast<int>(item)];
    // Catches rows that are out of step with the enum. Q_ASSERT does nothing in a build with
    // QT_NO_DEBUG, so a reordering of either list should be tried in a debug build.
    Q_ASSERT(info.item == item);
    return info;
}

// Indexes by the enum value like filterInfo(), so PopupFilter::Count must not be passed.
const PopupFilterInfo& popupFilterInfo(PopupFilter filter)
{
    const PopupFilterInfo& info = popupFilterTable()[static_cast<int>(filter)];
    Q_ASSERT(info.filter == filter);
    return info;
}

// Indexes by the enum value, not by the grid column. For a column number use sortItemForColumn(),
// as the two differ by one.
const SortItemInfo& sortInfo(SortItem item)
{
    const SortItemInfo& info = sortTable()[static_cast<int>(item)];
    Q_ASSERT(info.item == item);
    return info;
}

// The span views the static table, so it and references to its rows may be kept for the whole run;
// nothing is copied.
std::span<const FilterItemInfo> filterItems()
{
    return filterTable();
}

std::span<const SortItemInfo> sortItems()
{
    return sortTable();
}

std::span<const FilterMenuInfo> filterMenus()
{
    return filterMenuTable();
}

std::span<const PopupFilterInfo> popupFilters()
{
    return popupFilterTable();
}

// Searches by the column field, so it does not depend on the row order: 3 gives ByGenre, while 0
// and 8 match no row and give nullopt.
std::optional<SortItem> sortItemForColumn(int column)
{
    for (const auto& info : sortTable()) {
        if (info.column == column)
            return info.item;
    }
    return std::nullopt;
}

// The index is the grid column, the same numbering as SortItemInfo::column, so a marked title can
// be swapped for its plain one by that number.
const std::array<QString, schema::GridColumnCount>& plainTitles()
{
    // The lambda runs once, at the first call, and turns the schema's UTF-8 titles into QString;
    // later calls return the same array.
    static const std::array<QString, schema::GridColumnCount> titles = [] {
        std::array<QString, schema::GridColumnCount> t;
        for (int i = 0; i < schema::GridColumnCount; ++i)
            t[i] = QString::fromUtf8(schema::GridColumns[i].title);
        return t;
    }();
    return titles;
}

QString cancelFilterHint()
{
    return S("Показать полный список всех дисков");
}

QString cancelSortHint()
{
    return S("Отменить упорядочивание");
}

// The key is written into the text, so a change of the shortcut needs a change here too.
QString showAllHint()
{
    return S("Показать все диски (Отменить все отборы) [F4]");
}

// Builds one to three lines in the order SQL requires: select, where, order by. With Games and
// ByTitle set they are "select * from" and the base file, "where typ='Игры'", and "order by nam".
// Without a filter or a sort its line is simply left out.
ViewQuery buildViewQuery(const ViewSelection& selection, const QString& baseFile,
                         const QString& owner, const QDate& today)
{
    ViewQuery query;
    QStringList& lines = query.statement.lines;
    lines << S("select * from ") + baseFile;

    if (selection.filter) {
        const FilterItemInfo& info = filterInfo(*selection.filter);
        // There is no default case, so a compiler that warns about unhandled enum values can point
        // here when FilterValue grows.
        switch (info.value) {
        case FilterValue::None:
            lines << info.where;
            break;
        case FilterValue::CurrentUser:
            // OwnDiscs and LentDiscs both take the current user's name; the comparison sign is
            // already in the row's where text, "where own=" against "where wher <> ".
            lines << records::whereValue(info.where, owner);
            break;
        case FilterValue::Chosen:
            // Every row with FilterValue::Chosen names its member of ViewSelection, so the pointer
            // is not null here. A new row of this kind must name one too.
            lines << records::whereValue(info.where, selection.*info.chosen);
            break;
        case FilterValue::Today:
            lines << info.where;
            // One text serves as the parameter and as todayText, so the caller gets exactly the
            // date the query compares with. The date comes in as an argument; the clock is not
            // read here.
            query.todayText = ShortDate::toText(today);
            query.statement.pd = query.todayText;
            break;
        case FilterValue::ChosenDate:
            lines << info.where;
            // Passes a parsed date, where the Today case passes text. If the text does not parse,
            // the exception leaves before anything is returned, so the caller never gets a
            // half-built query.
            query.statement.pd = chosenDate(selection.*info.chosen);
            break;
        }
    }

    // Independent of the filter, but it has to come after the switch, because the order by line
    // must follow the where line.
    if (selection.sort)
        lines << sortInfo(*selection.sort).orderLine;
    return query;
}

// Reads only the filter; the sort has no part in this caption.
QString filterCaption(const ViewSelection& selection)
{
    if (!selection.filter)
        return S("Все диски");
    const FilterItemInfo& info = filterInfo(*selection.filter);
    // A non-null chosen marks a filter with a picked value, and the test must come before
    // shownValue(), which reads through that pointer. ChooseGenre gives "Жанр: " and the quoted
    // value, ChooseRecordDate gives "Дата записи: " and the bare date text, and Games gives just
    // "Игровые диски".
    return info.chosen ? info.statusCaption + shownValue(info, selection) : info.statusCaption;
}

} // namespace korvel
