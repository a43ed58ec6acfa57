#include "view/ViewSelection.h"

#include "store/SqlText.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

namespace korvel {

namespace {

using S = QString;

const std::array<FilterItemInfo, FilterItemCount>& filterTable()
{
    static const std::array<FilterItemInfo, FilterItemCount> table{{
        {FilterItem::OwnDiscs, "N9", S("Cвои диски"), S("Показать только свои диски"), 21, {}},
        {FilterItem::OthersDiscs,
         "N11",
         S("Чужие диски"),
         S("Показать все диски кроме своих"),
         22,
         {}},
        {FilterItem::ChooseOwner, "N12", S("Выбрать владельца"),
         S("Показать только диски выбранного владельца"), 10, S("Выберите владельца")},
        {FilterItem::LentDiscs,
         "J1",
         S("Отданные диски"),
         S("Показать все отданные диски"),
         23,
         {}},
        {FilterItem::ChooseUser, "N37", S("Выбрать пользователя"),
         S("Показать только диски находящиеся у выбранного пользователя"), 11,
         S("Выберите человека, у которого сейчас ваши диски")},
        {FilterItem::Games, "N15", S("Игры"), S("Показать только Игровые диски"), 3, {}},
        {FilterItem::Software, "N14", S("Софт"), S("Показать только диски с софтом"), 4, {}},
        {FilterItem::Video, "N16", S("Видео"), S("Показать только диски с видео"), 5, {}},
        {FilterItem::Music,
         "N17",
         S("Музыка"),
         S("Показать только музыкальные (MP3/WMA) диски"),
         6,
         {}},
        {FilterItem::AudioCd, "CD1", S("Аудио CD"), S("Показать только Аудио диски"), 7, {}},
        {FilterItem::ChooseType, "N33", S("Выбрать тип"),
         S("Показать только диски выбранного типа"), 12, S("Выберите тип дисков")},
        {FilterItem::ChooseGenre, "N48", S("Выбрать жанр"),
         S("Показать только диски выбранного жанра"), 15, S("Выберите жанр дисков")},
        {FilterItem::Overdue,
         "N68",
         S("Просроченные диски"),
         S("Показать все диски, дата возврата которых меньше текущей"),
         24,
         {}},
        {FilterItem::ChooseRecordDate, "N19", S("Выбрать дату записи"),
         S("Показать только диски с выбранной датой изменения записи"), 13,
         S("Выберите дату изменения записи")},
        {FilterItem::ChooseReturnDate, "N60", S("Выбрать дату возврата"),
         S("Показать только диски с выбранной датой  возврата"), 14,
         S("Выберите дату возврата дисков")},
    }};
    return table;
}

const std::array<SortItemInfo, SortItemCount>& sortTable()
{
    static const std::array<SortItemInfo, SortItemCount> table{{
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
    }};
    return table;
}

QDate chosenDate(const QString& text)
{
    if (const auto date = ShortDate::parse(text))
        return *date;
    throw StoreError(
        S("Дата \"%1\" не является датой в формате %2.").arg(text, ShortDate::format()));
}

} // namespace

const FilterItemInfo& filterInfo(FilterItem item)
{
    return filterTable()[static_cast<int>(item)];
}

const SortItemInfo& sortInfo(SortItem item)
{
    return sortTable()[static_cast<int>(item)];
}

std::span<const FilterItemInfo> filterItems()
{
    return filterTable();
}

std::span<const SortItemInfo> sortItems()
{
    return sortTable();
}

std::optional<SortItem> sortItemForColumn(int column)
{
    for (const auto& info : sortTable()) {
        if (info.column == column)
            return info.item;
    }
    return std::nullopt;
}

const std::array<QString, schema::GridColumnCount>& plainTitles()
{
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

QString showAllHint()
{
    return S("Показать все диски (Отменить все отборы) [F4]");
}

ViewQuery buildViewQuery(const ViewSelection& selection, const QString& baseFile,
                         const QString& quotedOwner, const QDate& today)
{
    ViewQuery query;
    query.lines << S("select * from ") + baseFile;

    if (selection.filter) {
        switch (*selection.filter) {
        case FilterItem::LentDiscs:
            query.lines << S("where wher <> ") + quotedOwner;
            break;
        case FilterItem::ChooseUser:
            query.lines << S("where wher=") + selection.UserValue;
            break;
        case FilterItem::OwnDiscs:
            query.lines << S("where own=") + quotedOwner;
            break;
        case FilterItem::OthersDiscs:
            query.lines << S("where own <> ") + quotedOwner;
            break;
        case FilterItem::ChooseOwner:
            query.lines << S("where own=") + selection.OwnerValue;
            break;
        case FilterItem::Games:
            query.lines << S("where typ=") + sql::quote(S("Игры"));
            break;
        case FilterItem::Software:
            query.lines << S("where typ=") + sql::quote(S("Софт"));
            break;
        case FilterItem::Video:
            query.lines << S("where typ=") + sql::quote(S("Видео"));
            break;
        case FilterItem::Music:
            query.lines << S("where typ=") + sql::quote(S("Музыка"));
            break;
        case FilterItem::AudioCd:
            query.lines << S("where typ=") + sql::quote(S("Аудио CD"));
            break;
        case FilterItem::ChooseType:
            query.lines << S("where typ=") + selection.TypeValue;
            break;
        case FilterItem::ChooseGenre:
            query.lines << S("where gen=") + selection.GenreValue;
            break;
        case FilterItem::Overdue:
            query.lines << S("where dat2<:pd");
            query.todayText = ShortDate::toText(today);
            query.pd = query.todayText;
            break;
        case FilterItem::ChooseRecordDate:
            query.lines << S("where dat=:pd");
            query.pd = chosenDate(selection.RecordDateValue);
            break;
        case FilterItem::ChooseReturnDate:
            query.lines << S("where dat2=:pd");
            query.pd = chosenDate(selection.ReturnDateValue);
            break;
        }
    }

    if (selection.sort)
        query.lines << sortInfo(*selection.sort).orderLine;
    return query;
}

std::optional<QString> filterCaption(int filterCode, const ViewSelection& selection)
{
    switch (filterCode) {
    case 0:
        return S("Все диски");
    case 3:
        return S("Игровые диски");
    case 4:
        return S("Диски с СОФТом");
    case 5:
        return S("Видео диски");
    case 6:
        return S("MP3/WMA диски");
    case 7:
        return S("Аудио диски");
    case 10:
        return S("Владелец: ") + selection.OwnerValue;
    case 11:
        return S("Пользователь: ") + selection.UserValue;
    case 12:
        return S("Тип: ") + selection.TypeValue;
    case 13:
        return S("Дата записи: ") + selection.RecordDateValue;
    case 14:
        return S("Дата возврата: ") + selection.ReturnDateValue;
    case 15:
        return S("Жанр: ") + selection.GenreValue;
    case 21:
        return S("Свои диски");
    case 22:
        return S("Чужие диски");
    case 23:
        return S("Отданные диски");
    case 24:
        return S("Просроченные диски");
    default:
        return std::nullopt;
    }
}

} // namespace korvel
