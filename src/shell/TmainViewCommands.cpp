// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

#include "shell/Tmain.h"
#include "shell/Windows.h"
#include "store/CatalogueSchema.h"
#include "store/Clock.h"
#include "store/Prompter.h"
#include "store/engine/StoreError.h"
#include "ui/MenuLetters.h"
#include "ui/PanelButton.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"
#include "view/ColumnLayout.h"
#include "view/ValuePicker.h"

// The main window's handlers for the view selection, the grid behaviour and quick search.

namespace korvel {

namespace {

constexpr int SearchFieldShownWidth = 250;
const QString SearchHint = QStringLiteral("Поиск записей в базе данных [F3]");
const QString HideSearchHint = QStringLiteral("Убрать поле поиска");

// A menu command's store error is shown and the program goes on.
template <typename Command> void runCommand(AppState& state, Command command)
{
    try {
        command();
    } catch (const StoreError& error) {
        state.prompter->showError(error);
    }
}

void setFilterValue(ViewSelection& selection, FilterItem item, const QString& value)
{
    if (QString ViewSelection::*chosen = filterInfo(item).chosen)
        selection.*chosen = value;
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
    runCommand(main.state(), [&] { main.MenuSel(); });
}

QDialog* pickerFor(Tmain& main, FilterItem item)
{
    Windows& windows = main.windows();
    const std::initializer_list<ValuePicker*> pickers{windows.selOwn.get(), windows.selUser.get(),
                                                      windows.selTyp.get(), windows.selGen.get(),
                                                      windows.selDat.get(), windows.selDat2.get()};
    for (ValuePicker* picker : pickers) {
        if (picker && picker->config().item == item)
            return picker;
    }
    return nullptr;
}

// A value filter: a prompt in panel 0, then the picker; the picker's OK applies it.
void valueFilter(Tmain& main, FilterItem item)
{
    // A click on a checkable item toggles its mark before the command runs;
    // the marks show the selection again until the picker chooses.
    main.showState();
    main.setPanelText(0, filterInfo(item).prompt);
    if (QDialog* picker = pickerFor(main, item))
        picker->exec();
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
        main.grid->catalogue()->setTitle(sortInfo(item).column, sortInfo(item).markedTitle);
    }
    runCommand(main.state(), [&] { main.MenuSel(QStringLiteral("Упорядочивание дисков...")); });
}

} // namespace

void Tmain::applyChosenFilter(FilterItem item, const QString& value)
{
    setFilterValue(selection_, item, value);
    MenuUnChk();
    checkFilter(*this, item);
    MenuSel();
}

// --- The view query ------------------------------------------------------------

void Tmain::MenuSel(const QString& progressLabel)
{
    // The current user's name as base.ini holds it now, so a changed name counts at once.
    const QString owner =
        state_.settings().readText(settings::Owner, settings::OwnerInViewStatement);
    const QDate today = state_.clock ? state_.clock->today() : QDate::currentDate();
    // Built before the grid's rows change: a selection that cannot be turned
    // into a statement leaves the current view as it is.
    const ViewQuery view = buildViewQuery(selection_, state_.BaseFile, owner, today);
    if (selection_.filter == FilterItem::Overdue)
        state_.TodayText = view.todayText;
    view_.show(view.statement, progressLabel);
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
    grid->catalogue()->setTitles(plainTitles());
}

// --- Sort commands ---------------------------------------------------------------

void Tmain::sortClick(SortItem item)
{
    sortCommand(*this, item);
}

void Tmain::cancelSortClick()
{
    SortUnChk();
    TableClr();
    runCommand(state_, [this] { MenuSel(); });
}

// --- Filter commands ---------------------------------------------------------------

// A filter with a picker asks for its value; the others apply at once.
void Tmain::filterClick(FilterItem item)
{
    if (filterInfo(item).chosen)
        valueFilter(*this, item);
    else
        fixedFilter(*this, item);
}

void Tmain::cancelFilterClick()
{
    if (!cancelFilterItem->isEnabled())
        return;
    MenuUnChk();
    runCommand(state_, [this] { MenuSel(); });
}

// The pop-up commands: the selected disc's owner or holder as the chosen value.
void Tmain::popupFilterClick(PopupFilter filter)
{
    const PopupFilterInfo& row = popupFilterInfo(filter);
    MenuUnChk();
    checkFilter(*this, row.item);
    setFilterValue(selection_, row.item, view_.rows().field(row.field));
    runCommand(state_, [this] { MenuSel(); });
}

// --- The grid ------------------------------------------------------------------

void Tmain::gridTitleClick(int column)
{
    if (!state_.loaded())
        return;
    if (const auto item = sortItemForColumn(column))
        sortCommand(*this, *item);
}

void Tmain::gridCellClick(int column)
{
    Q_UNUSED(column);
    grid->setToolTip(commentText());
}

void Tmain::gridPointerMove()
{
    if (!state_.loaded())
        return;
    const int gridWidth = grid->width();
    if (gridWidth <= 0)
        return;
    resultShown_ = false; // the pointer has moved on from a command's result
    state_.ColumnWidths = fractionsOf(grid->columnWidths(), gridWidth);
    // This runs on every pointer move: only widths that changed go to base.ini.
    // A refused write is reported once for those widths, not at every move.
    if (storedFractions_ != state_.ColumnWidths) {
        storedFractions_ = state_.ColumnWidths;
        try {
            SettingsFile settings = state_.settings();
            writeColumnFractions(settings, state_.ColumnWidths);
        } catch (const StoreError& error) {
            state_.prompter->showError(error);
            return;
        }
    }
    MM();
}

void Tmain::gridMenuPopup()
{
    if (!popupFilterActions[static_cast<std::size_t>(PopupFilter::HoldersDiscs)]->isEnabled())
        return;
    for (const PopupFilterInfo& row : popupFilters()) {
        const QString value = view_.rows().field(row.field);
        QAction* action = popupFilterActions[static_cast<std::size_t>(row.filter)];
        // A name is shown as it is written, an "&" in it too.
        action->setText(menu_letters::literal(row.shownCaption + value));
        action->setStatusTip(row.shownHint + value);
    }
    menu_letters::mark(gridMenu);
}

// --- Quick searchButton ------------------------------------------------------------------

void Tmain::searchClick()
{
    if (!searchButton->isEnabled())
        return;
    // The field opens and closes at once: a step-by-step widening would run
    // without a paint between the steps and only cost time.
    QPalette colours = searchField->palette();
    if (searchField->width() == 1) {
        view_.rows().preparePrefixSearch(schema::fieldName(schema::Field::Nam));
        // Each showing is a new search: the text left from the last one is
        // cleared without searching for the empty title.
        {
            const QSignalBlocker quiet(searchField);
            searchField->clear();
        }
        searchField->setFocusPolicy(Qt::StrongFocus);
        searchField->setFrame(true);
        colours.setColor(QPalette::Base, palette().color(QPalette::Base));
        searchField->setPalette(colours);
        searchField->setFixedWidth(SearchFieldShownWidth);
        searchButton->setToolTip(HideSearchHint);
        searchButton->setStatusTip(HideSearchHint);
        searchField->setFocus();
    } else {
        searchField->setFixedWidth(1);
        searchButton->setToolTip(SearchHint);
        searchButton->setStatusTip(SearchHint);
        grid->setFocus();
        colours.setColor(QPalette::Base, chrome::faceColor());
        searchField->setPalette(colours);
        searchField->setFocusPolicy(Qt::NoFocus);
        searchField->setFrame(false); // one pixel of frame would show as a dark line
    }
}

void Tmain::gridTyped(const QString& text)
{
    if (!searchButton->isEnabled())
        return;
    if (searchField->width() == 1)
        searchClick();
    searchField->setFocus();
    searchField->setText(text);
}

void Tmain::searchFieldChange()
{
    // Only the current row moves; an unmatched text leaves it where it was.
    view_.rows().locatePrefix(schema::fieldName(schema::Field::Nam), searchField->text());
}

} // namespace korvel
