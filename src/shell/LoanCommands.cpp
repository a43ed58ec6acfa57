// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/LoanCommands.h"

#include <QAction>
#include <QMenu>

#include "records/RecordRows.h"
#include "records/Thistory.h"
#include "shell/Tmain.h"
#include "store/CatalogueSchema.h"
#include "store/LoanHistory.h"
#include "store/Prompter.h"

namespace korvel {

LoanCommands::LoanCommands(Tmain& main) : QObject(&main), main_(main)
{
    historyItem = new QAction(QStringLiteral("История выдачи..."), main.discMenu);
    historyItem->setObjectName(QStringLiteral("historyItem"));
    historyItem->setStatusTip(QStringLiteral("Показать, кому и когда отдавали диски"));
    historyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    main.discMenu->addSeparator();
    main.discMenu->addAction(historyItem);

    N80 = new QAction(QStringLiteral("История выдачи диска"), main.PopupMenu1);
    N80->setObjectName(QStringLiteral("N80"));
    N80->setStatusTip(QStringLiteral("Показать, кому и когда отдавали выбранный диск"));
    main.PopupMenu1->insertAction(
        main.PopupMenu1->actions().value(main.PopupMenu1->actions().indexOf(main.N53) + 1), N80);

    connect(historyItem, &QAction::triggered, this, &LoanCommands::historyItemClick);
    connect(N80, &QAction::triggered, this, &LoanCommands::N80Click);
}

LoanCommands::~LoanCommands() = default;

void LoanCommands::setEnabled(bool enabled)
{
    for (QAction* action : {historyItem, N80})
        action->setEnabled(enabled);
}

void LoanCommands::catalogueOpened()
{
    AppState& st = main_.state();
    const QString catalogue = st.BaseDir + st.BaseFile;
    if (catalogue == toldAbout_)
        return;
    if (const loans::HistoryFailure problem =
            loans::checkHistory(main_.connection(), st.BaseFile)) {
        toldAbout_ = catalogue;
        st.prompter->message(QStringLiteral("История выдачи"), problem->text(),
                             MessageIcon::Warning, MessageButtons::Ok);
    }
}

Thistory* LoanCommands::historyWindow()
{
    if (!history_)
        history_ = std::make_unique<Thistory>(main_.state(), main_);
    return history_.get();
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
    if (window->showLoansOf(title))
        window->exec();
}

} // namespace korvel
