#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>

#include "shell/Tmain.h"
#include "shell/Windows.h"
#include "store/CatalogueSchema.h"
#include "store/Clock.h"
#include "store/Prompter.h"
#include "store/QueryStatement.h"
#include "store/SqlText.h"
#include "store/engine/StoreError.h"
#include "ui/PanelButton.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"
#include "view/ColumnLayout.h"
#include "view/Tsel_dat.h"
#include "view/Tsel_dat2.h"
#include "view/Tsel_gen.h"
#include "view/Tsel_own.h"
#include "view/Tsel_typ.h"
#include "view/Tsel_user.h"
#include "view/ViewCommands.h"

// The main window's handlers for the view selection, the grid behaviour and quick search.

namespace korvel {

namespace {

constexpr int FinderShownWidth = 250;
const QString SearchHint = QStringLiteral("Поиск записей в базе данных [F3]");
const QString HideSearchHint = QStringLiteral("Убрать поле поиска");

// A menu command's store error is shown and the program goes on.
template <typename Command> void runCommand(AppState& state, Command command)
{
    try {
        command();
    } catch (const StoreError& error) {
        state.prompter->showError(error.text());
    }
}

void setFilterValue(ViewSelection& selection, FilterItem item, const QString& value)
{
    switch (item) {
    case FilterItem::ChooseOwner:
        selection.OwnerValue = value;
        break;
    case FilterItem::ChooseUser:
        selection.UserValue = value;
        break;
    case FilterItem::ChooseType:
        selection.TypeValue = value;
        break;
    case FilterItem::ChooseGenre:
        selection.GenreValue = value;
        break;
    case FilterItem::ChooseRecordDate:
        selection.RecordDateValue = value;
        break;
    case FilterItem::ChooseReturnDate:
        selection.ReturnDateValue = value;
        break;
    default:
        break;
    }
}

void checkFilter(Tmain& main, FilterItem item)
{
    main.viewSelection().filter = item;
    filterAction(main, item)->setChecked(true);
}

// A fixed filter: always applied, choosing it again runs it again.
void fixedFilter(Tmain& main, FilterItem item)
{
    main.MenuUnChk();
    checkFilter(main, item);
    main.state().FilterCode = filterInfo(item).filterCode;
    runCommand(main.state(), [&] { main.MenuSel(); });
}

QDialog* pickerFor(Tmain& main, FilterItem item)
{
    Windows& windows = main.windows();
    switch (item) {
    case FilterItem::ChooseOwner:
        return windows.selOwn.get();
    case FilterItem::ChooseUser:
        return windows.selUser.get();
    case FilterItem::ChooseType:
        return windows.selTyp.get();
    case FilterItem::ChooseGenre:
        return windows.selGen.get();
    case FilterItem::ChooseRecordDate:
        return windows.selDat.get();
    case FilterItem::ChooseReturnDate:
        return windows.selDat2.get();
    default:
        return nullptr;
    }
}

// The check marks show the selection. A click on a checkable item toggles its
// mark before the command runs, so a command that changes nothing puts it back.
void showChecks(Tmain& main)
{
    const ViewSelection& selection = main.viewSelection();
    for (const auto& info : filterItems())
        filterAction(main, info.item)->setChecked(selection.filter == info.item);
    for (const auto& info : sortItems())
        sortAction(main, info.item)->setChecked(selection.sort == info.item);
}

// A value filter: a prompt in panel 0, then the picker; the picker's OK applies it.
void valueFilter(Tmain& main, FilterItem item)
{
    showChecks(main);
    main.setPanelText(0, filterInfo(item).prompt);
    if (QDialog* picker = pickerFor(main, item))
        picker->exec();
    showChecks(main);
}

// A sort item is a toggle: the checked one again removes the sort.
void sortCommand(Tmain& main, SortItem item)
{
    ViewSelection& selection = main.viewSelection();
    const bool wasChecked = selection.sort == item;
    main.SortUnChk();
    main.TableClr();
    if (!wasChecked) {
        selection.sort = item;
        sortAction(main, item)->setChecked(true);
        main.t1->catalogue()->setTitle(sortInfo(item).column, sortInfo(item).markedTitle);
    }
    runCommand(main.state(), [&] { main.MenuSel(); });
}

// The pop-up commands: the selected disc's owner or holder as the chosen value.
void popupFilter(Tmain& main, FilterItem item, const QString& field)
{
    main.MenuUnChk();
    checkFilter(main, item);
    setFilterValue(main.viewSelection(), item, sql::quote(main.mainQuery().field(field)));
    main.state().FilterCode = filterInfo(item).filterCode;
    main.state().StatusNote = 0;
    runCommand(main.state(), [&] { main.MenuSel(); });
}

} // namespace

QAction* filterAction(Tmain& main, FilterItem item)
{
    switch (item) {
    case FilterItem::OwnDiscs:
        return main.N9;
    case FilterItem::OthersDiscs:
        return main.N11;
    case FilterItem::ChooseOwner:
        return main.N12;
    case FilterItem::LentDiscs:
        return main.J1;
    case FilterItem::ChooseUser:
        return main.N37;
    case FilterItem::Games:
        return main.N15;
    case FilterItem::Software:
        return main.N14;
    case FilterItem::Video:
        return main.N16;
    case FilterItem::Music:
        return main.N17;
    case FilterItem::AudioCd:
        return main.CD1;
    case FilterItem::ChooseType:
        return main.N33;
    case FilterItem::ChooseGenre:
        return main.N48;
    case FilterItem::Overdue:
        return main.N68;
    case FilterItem::ChooseRecordDate:
        return main.N19;
    case FilterItem::ChooseReturnDate:
        return main.N60;
    }
    return nullptr;
}

QAction* sortAction(Tmain& main, SortItem item)
{
    switch (item) {
    case SortItem::ByTitle:
        return main.N21;
    case SortItem::ByType:
        return main.N22;
    case SortItem::ByGenre:
        return main.N50;
    case SortItem::ByOwner:
        return main.N34;
    case SortItem::ByUser:
        return main.N70;
    case SortItem::ByRecordDate:
        return main.N35;
    case SortItem::ByReturnDate:
        return main.N71;
    }
    return nullptr;
}

void applyChosenFilter(Tmain& main, FilterItem item, const QString& storedValue)
{
    setFilterValue(main.viewSelection(), item, storedValue);
    main.state().FilterCode = filterInfo(item).filterCode;
    main.MenuUnChk();
    checkFilter(main, item);
    main.state().StatusNote = 0;
    main.MenuSel();
}

// --- The view query ------------------------------------------------------------

void Tmain::MenuSel()
{
    // The current user's name, read afresh so a changed name counts at once. The
    // plain name stays in Owner; only the statement gets the quoted form.
    const QString owner =
        state_.settings().readText(settings::Owner, settings::OwnerInViewStatement);
    state_.Owner = owner;
    const QDate today = state_.clock ? state_.clock->today() : QDate::currentDate();
    // Built before the grid's data set closes: a selection that cannot be turned
    // into a statement leaves the current view as it is.
    const ViewQuery view = buildViewQuery(selection_, state_.BaseFile, sql::quote(owner), today);

    StatementParameters parameters;
    if (view.pd)
        parameters.emplace_back(QStringLiteral("pd"), *view.pd);
    setStatement(mainQuery_, view.lines, parameters);
    if (selection_.filter == FilterItem::Overdue)
        state_.TodayText = view.todayText;
    mainQuery_.open();
}

void Tmain::MenuUnChk()
{
    selection_.filter.reset();
    for (const auto& info : filterItems())
        filterAction(*this, info.item)->setChecked(false);
}

void Tmain::SortUnChk()
{
    selection_.sort.reset();
    for (const auto& info : sortItems())
        sortAction(*this, info.item)->setChecked(false);
}

void Tmain::TableClr()
{
    t1->catalogue()->setTitles(plainTitles());
}

// --- Sort commands ---------------------------------------------------------------

void Tmain::N21Click()
{
    sortCommand(*this, SortItem::ByTitle);
}

void Tmain::N22Click()
{
    sortCommand(*this, SortItem::ByType);
}

void Tmain::N50Click()
{
    sortCommand(*this, SortItem::ByGenre);
}

void Tmain::N34Click()
{
    sortCommand(*this, SortItem::ByOwner);
}

void Tmain::N70Click()
{
    sortCommand(*this, SortItem::ByUser);
}

void Tmain::N35Click()
{
    sortCommand(*this, SortItem::ByRecordDate);
}

void Tmain::N71Click()
{
    sortCommand(*this, SortItem::ByReturnDate);
}

void Tmain::N44Click()
{
    SortUnChk();
    TableClr();
    runCommand(state_, [this] { MenuSel(); });
}

// --- Filter commands ---------------------------------------------------------------

void Tmain::N9Click()
{
    fixedFilter(*this, FilterItem::OwnDiscs);
}

void Tmain::N11Click()
{
    fixedFilter(*this, FilterItem::OthersDiscs);
}

void Tmain::N12Click()
{
    valueFilter(*this, FilterItem::ChooseOwner);
}

void Tmain::J1Click()
{
    fixedFilter(*this, FilterItem::LentDiscs);
}

void Tmain::N37Click()
{
    valueFilter(*this, FilterItem::ChooseUser);
}

void Tmain::N15Click()
{
    fixedFilter(*this, FilterItem::Games);
}

void Tmain::N14Click()
{
    fixedFilter(*this, FilterItem::Software);
}

void Tmain::N16Click()
{
    fixedFilter(*this, FilterItem::Video);
}

void Tmain::N17Click()
{
    fixedFilter(*this, FilterItem::Music);
}

void Tmain::CD1Click()
{
    fixedFilter(*this, FilterItem::AudioCd);
}

void Tmain::N33Click()
{
    valueFilter(*this, FilterItem::ChooseType);
}

void Tmain::N48Click()
{
    valueFilter(*this, FilterItem::ChooseGenre);
}

void Tmain::N68Click()
{
    fixedFilter(*this, FilterItem::Overdue);
}

void Tmain::N19Click()
{
    valueFilter(*this, FilterItem::ChooseRecordDate);
}

void Tmain::N60Click()
{
    valueFilter(*this, FilterItem::ChooseReturnDate);
}

void Tmain::N23Click()
{
    if (!N23->isEnabled())
        return;
    MenuUnChk();
    state_.FilterCode = 0;
    runCommand(state_, [this] { MenuSel(); });
}

void Tmain::N47Click()
{
    popupFilter(*this, FilterItem::ChooseOwner, schema::fieldName(schema::Field::Own));
}

void Tmain::N46Click()
{
    popupFilter(*this, FilterItem::ChooseUser, schema::fieldName(schema::Field::Wher));
}

// --- The grid ------------------------------------------------------------------

void Tmain::t1TitleClick(int column)
{
    if (!state_.Loaded)
        return;
    if (const auto item = sortItemForColumn(column))
        sortCommand(*this, *item);
}

void Tmain::t1CellClick(int column)
{
    Q_UNUSED(column);
    t1->setToolTip(commentText());
}

void Tmain::t1MouseMove()
{
    if (!state_.Loaded)
        return;
    const int gridWidth = t1->width();
    if (gridWidth <= 0)
        return;
    state_.ColumnWidths = fractionsOf(t1->columnWidths(), gridWidth);
    // This runs on every pointer move: only widths that changed go to base.ini.
    // A refused write is reported once for those widths, not at every move.
    if (storedFractions_ != state_.ColumnWidths) {
        storedFractions_ = state_.ColumnWidths;
        try {
            SettingsFile settings = state_.settings();
            writeColumnFractions(settings, state_.ColumnWidths);
        } catch (const StoreError& error) {
            state_.prompter->showError(error.text());
            return;
        }
    }
    MM();
}

void Tmain::PopupMenu1Popup()
{
    if (!N46->isEnabled())
        return;
    const QString owner = mainQuery_.field(schema::fieldName(schema::Field::Own));
    const QString holder = mainQuery_.field(schema::fieldName(schema::Field::Wher));
    N47->setText(QStringLiteral("Диски ") + owner);
    N47->setStatusTip(QStringLiteral("Показать все диски ") + owner);
    N46->setText(QStringLiteral("Диски у ") + holder);
    N46->setStatusTip(QStringLiteral("Показать все диски находящиеся у ") + holder);
}

// --- Quick search ------------------------------------------------------------------

void Tmain::searchClick()
{
    if (!search->isEnabled())
        return;
    QPalette colours = finder->palette();
    if (finder->width() == 1) {
        finder->setFocusPolicy(Qt::StrongFocus);
        for (int width = 1; width <= FinderShownWidth; ++width) {
            colours.setColor(QPalette::Base, palette().color(QPalette::Base));
            finder->setPalette(colours);
            finder->setFixedWidth(width);
            search->setToolTip(HideSearchHint);
            search->setStatusTip(HideSearchHint);
            finder->setFocus();
        }
    } else {
        for (int width = FinderShownWidth; width >= 1; --width) {
            finder->setFixedWidth(width);
            search->setToolTip(SearchHint);
            search->setStatusTip(SearchHint);
            t1->setFocus();
        }
        colours.setColor(QPalette::Base, chrome::faceColor());
        finder->setPalette(colours);
        finder->setFocusPolicy(Qt::NoFocus);
    }
}

void Tmain::finderChange()
{
    // Only the current row moves; an unmatched text leaves it where it was.
    mainQuery_.locateTitlePrefix(finder->text());
}

} // namespace korvel
