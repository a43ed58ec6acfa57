// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/LoanCommands.h"

#include <QAction>
#include <QMenu>

#include <QDir>
#include <QFileInfo>

#include "info/Tstats.h"
#include "records/RecordRows.h"
#include "records/Thistory.h"
#include "shell/OverdueNotifier.h"
#include "shell/Tmain.h"
#include "store/CalendarExport.h"
#include "store/CatalogueExport.h"
#include "store/CatalogueSchema.h"
#include "store/Clock.h"
#include "store/FileToWrite.h"
#include "store/LoanHistory.h"
#include "store/Prompter.h"
#include "store/engine/StoreError.h"

namespace korvel {

// Puts the loan history, statistics and calendar export actions into the main window's menus and
// carries them out. The menus, the print item and the pop-up's return item must exist before
// construction, since the new actions are placed relative to them. Each triggered action reaches a
// handler that first looks at the action's own enabled state, then either fills a window and runs
// it as a dialog, or writes the due loans to a chosen file. The windows are made on first use and
// kept. Separately, opening a catalogue starts an overdue check and a test of its loan history.
LoanCommands::LoanCommands(Tmain& main) : QObject(&main), main_(main)
{
    historyItem = new QAction(QStringLiteral("История выдачи..."), main.discMenu);
    historyItem->setObjectName(QStringLiteral("historyItem"));
    historyItem->setStatusTip(QStringLiteral("Показать, кому и когда отдавали диски"));
    historyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    main.discMenu->addSeparator();
    main.discMenu->addAction(historyItem);

    N80 = new QAction(QStringLiteral("История выдачи диска"), main.gridMenu);
    N80->setObjectName(QStringLiteral("N80"));
    N80->setStatusTip(QStringLiteral("Показать, кому и когда отдавали выбранный диск"));
    // insertAction places N80 before the action that follows the return item. If the return item
    // is last, value() yields a null pointer and insertAction appends instead.
    main.gridMenu->insertAction(
        main.gridMenu->actions().value(main.gridMenu->actions().indexOf(main.returnPopupItem) + 1),
        N80);

    // «Статистика...» and «Экспорт в календарь...» join «Экспорт...» and «Печать...».
    statsItem = new QAction(QStringLiteral("Статистика..."), main.fileMenu);
    statsItem->setObjectName(QStringLiteral("statsItem"));
    statsItem->setStatusTip(QStringLiteral("Показать каталог и выдачи в картинках"));
    calendarItem = new QAction(QStringLiteral("Экспорт в календарь..."), main.fileMenu);
    calendarItem->setObjectName(QStringLiteral("calendarItem"));
    calendarItem->setStatusTip(
        QStringLiteral("Сохранить сроки возврата отданных дисков в файл календаря"));
    // Looked up once, before either insertion. Both actions then go in front of the same
    // neighbour, so they keep their order: print, statistics, calendar, then whatever followed
    // print.
    QAction* before =
        main.fileMenu->actions().value(main.fileMenu->actions().indexOf(main.printItem) + 1);
    main.fileMenu->insertAction(before, statsItem);
    main.fileMenu->insertAction(before, calendarItem);

    // The notifier makes the main window its QObject parent, so that window deletes it and this
    // class holds a plain pointer.
    notifier_ = new OverdueNotifier(main);

    connect(historyItem, &QAction::triggered, this, &LoanCommands::historyItemClick);
    connect(statsItem, &QAction::triggered, this, &LoanCommands::statsItemClick);
    connect(calendarItem, &QAction::triggered, this, &LoanCommands::calendarItemClick);
    connect(N80, &QAction::triggered, this, &LoanCommands::N80Click);
}

// Defined here because the header only forward-declares Thistory and Tstats, and unique_ptr needs
// the complete types to delete them.
LoanCommands::~LoanCommands() = default;

// This also governs direct calls to the handlers, as they return early when their action is
// disabled.
void LoanCommands::setEnabled(bool enabled)
{
    for (QAction* action : {historyItem, N80, statsItem, calendarItem})
        action->setEnabled(enabled);
}

void LoanCommands::catalogueOpened()
{
    // Runs ahead of the early return below, so the overdue check happens at every opening, even
    // for a catalogue whose history problem was already told.
    notifier_->check();
    AppState& st = main_.state();
    const QString catalogue = st.BaseDir + st.BaseFile;
    // Only the last catalogue with a problem is remembered. If A fails, B opens well and A is
    // opened again, A is not reported twice; if B fails too, A is reported anew.
    if (catalogue == toldAbout_)
        return;
    if (const loans::HistoryFailure problem =
            loans::checkHistory(main_.connection(), st.BaseFile)) {
        // Recorded before the message is shown, so a further call for the same catalogue while it
        // is up returns above.
        toldAbout_ = catalogue;
        st.prompter->message(QStringLiteral("История выдачи"), problem->text(),
                             MessageIcon::Warning, MessageButtons::Ok);
    }
}

// The window is built on the first request and reused afterwards; this object keeps ownership, so
// callers must not delete the pointer.
Thistory* LoanCommands::historyWindow()
{
    if (!history_)
        history_ = std::make_unique<Thistory>(main_.state(), main_);
    return history_.get();
}

Tstats* LoanCommands::statsWindow()
{
    if (!stats_)
        stats_ = std::make_unique<Tstats>(main_.state(), main_);
    return stats_.get();
}

void LoanCommands::statsItemClick()
{
    if (!statsItem->isEnabled())
        return;
    Tstats* window = statsWindow();
    // The figures are refreshed before each showing because the window outlives it; a false result
    // leaves it closed.
    if (window->refresh())
        window->exec();
}

// The loans are read before a file name is asked for, so a read error or an empty list ends the
// command without a file dialog. The list read here is the one written, whatever time the dialog
// takes.
void LoanCommands::calendarItemClick()
{
    AppState& st = main_.state();
    if (!calendarItem->isEnabled())
        return;
    const QString caption = QStringLiteral("Экспорт в календарь");
    std::vector<calendar_export::DueLoan> due;
    try {
        due = calendar_export::dueLoans(main_.connection(), st.BaseFile);
    } catch (const StoreError& error) {
        st.prompter->showError(error);
        return;
    }
    if (due.empty()) {
        st.prompter->message(caption,
                             QStringLiteral("Нет отданных дисков с датой возврата: в календарь "
                                            "записывать нечего."),
                             MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    FileDialogRequest request;
    request.title = caption;
    request.filterText = QStringLiteral("Календарь iCalendar ( *.ics )");
    request.pattern = QStringLiteral("*.ics");
    request.defaultSuffix = QStringLiteral("ics");
    // The request gets a full suggested file path, not just a folder. With BaseDir "/data/" and
    // BaseFile "my.discs.db" it is "/data/my.discs_loans.ics", since completeBaseName drops only
    // the last suffix.
    request.directory =
        st.BaseDir + QFileInfo(st.BaseFile).completeBaseName() + QStringLiteral("_loans.ics");
    const QString chosen = askFileToWrite(*st.prompter, caption, request);
    // An empty name means there is no file to write, and the command ends without a message of its
    // own.
    if (chosen.isEmpty())
        return;
    try {
        catalogue_export::writeFile(
            chosen, calendar_export::calendar(st.BaseDir + st.BaseFile, due, st.clock->now()));
    } catch (const StoreError& error) {
        st.prompter->showError(error);
        return;
    }
    main_.showResult(QStringLiteral("Сроки возврата сохранены в файл ") +
                     QDir::toNativeSeparators(chosen));
}

void LoanCommands::historyItemClick()
{
    showHistory(true);
}

void LoanCommands::N80Click()
{
    showHistory(true);
}

void LoanCommands::showHistory(bool ofCurrentDisc)
{
    if (!historyItem->isEnabled())
        return;
    std::optional<QString> title;
    // Without a disc in the current row the window shows every loan; with
    // one it starts at the disc's own, and a click shows them all.
    if (ofCurrentDisc && records::currentRow(main_.mainQuery()) > 0)
        title = records::currentField(main_.mainQuery(), schema::fieldName(schema::Field::Nam));
    Thistory* window = historyWindow();
    // The kept window is told which loans to show before every run, so an earlier choice of disc
    // does not linger; on false it is not run.
    if (window->showLoansOf(title))
        window->exec();
}

} // namespace korvel
