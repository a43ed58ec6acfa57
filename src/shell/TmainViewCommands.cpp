// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>

#include "shell/Tmain.h"
#include "shell/Windows.h"
#include "store/CatalogueSchema.h"
#include "store/Clock.h"
#include "store/Prompter.h"
#include "store/SqlText.h"
#include "store/engine/StoreError.h"
#include "ui/PanelButton.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"
#include "view/ColumnLayout.h"
#include "view/ValuePicker.h"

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
    main.state().FilterCode = filterInfo(item).filterCode;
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
    runCommand(main.state(), [&] { main.MenuSel(QStringLiteral("Упорядочивание дисков...")); });
}

} // namespace

void Tmain::applyChosenFilter(FilterItem item, const QString& storedValue)
{
    setFilterValue(selection_, item, storedValue);
    state_.FilterCode = filterInfo(item).filterCode;
    MenuUnChk();
    checkFilter(*this, item);
    state_.StatusNote = 0;
    MenuSel();
}

// --- The view query ------------------------------------------------------------

void Tmain::MenuSel(const QString& progressLabel)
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

    mainQuery_.clearLines();
    for (const QString& line : view.lines)
        mainQuery_.addLine(line);
    // Not setStatement(): the grid shows the old rows until the new ones are read.
    mainQuery_.clearParameters();
    if (view.pd)
        mainQuery_.addParameter(QStringLiteral("pd"), *view.pd);
    if (selection_.filter == FilterItem::Overdue)
        state_.TodayText = view.todayText;
    QString key = view.lines.join(u'\n');
    if (view.pd) {
        key += u'\n';
        key += std::holds_alternative<QDate>(*view.pd)
                   ? std::get<QDate>(*view.pd).toString(Qt::ISODate)
                   : QStringLiteral("'") + std::get<QString>(*view.pd);
    }
    openMainQuery(progressLabel.isEmpty() ? QStringLiteral("Подготовка списка дисков...")
                                          : progressLabel,
                  key);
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

void Tmain::sortClick(SortItem item)
{
    sortCommand(*this, item);
}

void Tmain::N44Click()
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

void Tmain::N23Click()
{
    if (!N23->isEnabled())
        return;
    MenuUnChk();
    state_.FilterCode = 0;
    runCommand(state_, [this] { MenuSel(); });
}

// The pop-up commands: the selected disc's owner or holder as the chosen value.
void Tmain::popupFilterClick(const PopupFilterInfo& row)
{
    MenuUnChk();
    checkFilter(*this, row.item);
    setFilterValue(selection_, row.item, sql::quote(mainQuery_.field(row.field)));
    state_.FilterCode = filterInfo(row.item).filterCode;
    state_.StatusNote = 0;
    runCommand(state_, [this] { MenuSel(); });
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
    for (const PopupFilterInfo& row : popupFilters()) {
        const QString value = mainQuery_.field(row.field);
        QAction* action = popupFilterAction(row);
        action->setText(row.shownCaption + value);
        action->setStatusTip(row.shownHint + value);
    }
}

// --- Quick search ------------------------------------------------------------------

void Tmain::searchClick()
{
    if (!search->isEnabled())
        return;
    QPalette colours = finder->palette();
    if (finder->width() == 1) {
        mainQuery_.prepareTitleSearch();
        finder->setFocusPolicy(Qt::StrongFocus);
        finder->setFrame(true);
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
        finder->setFrame(false); // one pixel of frame would show as a dark line
    }
}

void Tmain::finderChange()
{
    // Only the current row moves; an unmatched text leaves it where it was.
    mainQuery_.locateTitlePrefix(finder->text());
}

} // namespace korvel
