// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/Trestore.h"
#include "shell/Tmain.h"
#include "store/Clock.h"
#include "store/KeptCopies.h"
#include "store/Prompter.h"
#include "store/TableUpgrade.h"
#include "store/Undo.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "view/LongWork.h"

#include <QMenu>

// The main window's way back: «Диск → Отменить» takes the last change of this
// run back, «Файл → Восстановить...» puts a kept copy of the catalogue in place.

namespace korvel {

void Tmain::buildUndoItems()
{
    discMenu->addSeparator();
    undoItem = new QAction(QStringLiteral("Отменить"), discMenu);
    undoItem->setObjectName(QStringLiteral("undoItem"));
    undoItem->setStatusTip(QStringLiteral("Отменить последнее изменение"));
    undoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoItem->setEnabled(false);
    discMenu->addAction(undoItem);
    connect(undoItem, &QAction::triggered, this, [this] { undoItemClick(); });

    // Right after «Печать...».
    restoreItem = new QAction(QStringLiteral("Восстановить..."), fileMenu);
    restoreItem->setObjectName(QStringLiteral("restoreItem"));
    restoreItem->setStatusTip(QStringLiteral("Вернуть базу данных к сохранённой копии"));
    restoreItem->setEnabled(false);
    const QList<QAction*> items = fileMenu->actions();
    const qsizetype print = items.indexOf(printItem);
    fileMenu->insertAction(print >= 0 && print + 1 < items.size() ? items[print + 1] : exitItem,
                           restoreItem);
    connect(restoreItem, &QAction::triggered, this, [this] { restoreItemClick(); });

    state_.undo->setObserver([this] { refreshUndoItem(); });
}

void Tmain::refreshUndoItem()
{
    if (undoItem)
        undoItem->setEnabled(catalogueCommandsOn_ && state_.undo->canUndo());
}

void Tmain::undoItemClick()
{
    state_.undo->setCatalogue(state_.BaseDir + state_.BaseFile);
    if (!state_.undo->canUndo())
        return;
    try {
        Query query(connection_);
        const QString what = state_.undo->undoLast(query);
        view_.refresh();
        showResult(QStringLiteral("Отменено: ") + what);
    } catch (const StoreError& error) {
        state_.prompter->showError(error);
    }
}

void Tmain::restoreItemClick()
{
    const kept_copies::Place place = kept_copies::configuredPlace(state_.settings());
    Trestore dialog(this, kept_copies::list(place.root, state_.BaseDir, state_.BaseFile));
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen())
        return;
    const kept_copies::KeptCopy chosen = *dialog.chosen();
    try {
        view_.close();
        const QDateTime now = state_.clock->now();
        LongWork::run(this, QStringLiteral("Восстановление базы данных"),
                      QStringLiteral("Восстановление базы данных..."), [&] {
                          Query query(connection_);
                          table_upgrade::restore(query, state_.BaseFile, chosen, place, now);
                      });
    } catch (const StoreError& error) {
        // The present table is in place as it was.
        state_.prompter->showError(error);
        MenuSel();
        return;
    }
    // The steps back were of the rows before the restore.
    state_.undo->clear();
    // A copy of an older layout is brought up to date as at the start.
    BaseUpgrade();
    MenuSel();
    showResult(QStringLiteral("База данных восстановлена из копии от ") +
               QLocale().toString(chosen.time, QStringLiteral("dd.MM.yyyy HH:mm")));
}

} // namespace korvel
