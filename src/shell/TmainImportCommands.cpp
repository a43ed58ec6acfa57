// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Tmain.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>

#include "records/Timport.h"
#include "store/CatalogueExport.h"
#include "store/Clock.h"
#include "store/KeptCopies.h"
#include "store/Prompter.h"
#include "store/Undo.h"
#include "store/engine/Query.h"
#include "store/engine/StoreError.h"
#include "store/import/CatalogueImport.h"
#include "view/LongWork.h"

// The main window's import command: discs from a CSV file or another
// program's dBase table, through the preview, into the catalogue.

namespace korvel {
namespace {

// Brings discs from a chosen file into the open catalogue in two stages: a plan is worked out
// without writing, then applied as a step handed to the undo. The preview dialog supplies the
// settings and source options, and planImport checks the source against the discs already read
// from the catalogue. Rows the plan refuses are put to the user before the write and can be saved
// as a text list after it. A StoreError on the way ends the command with a message.
const QString ImportCaption = QStringLiteral("Импорт дисков");
// How many refused rows a message lists; the saved list has them all.
constexpr int ListedRows = 12;

FileDialogRequest importDialog(const QString& folder)
{
    FileDialogRequest request;
    request.title = ImportCaption;
    request.filterText = QStringLiteral("Таблицы CSV и dBase ( *.csv *.tsv *.txt *.dbf );;"
                                        "Таблица CSV ( *.csv *.tsv *.txt );;"
                                        "Таблица dBase ( *.dbf );;Все файлы ( * )");
    request.pattern = QStringLiteral("*.csv *.tsv *.txt *.dbf");
    request.directory = folder;
    return request;
}

// The first refused rows, one a line, and how many more there are.
QString listed(const import::ImportPlan& plan)
{
    // The list comes with '\n' between its lines, while the prompter's texts break on '\r', hence
    // the split here and the join below.
    QStringList lines = import::refusedList(plan).split(u'\n', Qt::SkipEmptyParts);
    // With 15 lines this is 3, so 12 are shown and a last line says 3 more; with 12 or fewer the
    // list stays whole.
    const qsizetype more = lines.size() - ListedRows;
    if (more > 0) {
        lines = lines.mid(0, ListedRows);
        lines << QStringLiteral("... и ещё %1").arg(more);
    }
    return lines.join(u'\r');
}

} // namespace

void Tmain::buildImportItem()
{
    importItem = new QAction(QStringLiteral("Импорт..."), fileMenu);
    importItem->setObjectName(QStringLiteral("importItem"));
    importItem->setStatusTip(QStringLiteral("Добавить в базу данных диски из другого файла"));
    // printItem must already be in the menu, so buildExportItems has to run first. The order then
    // becomes export, import, print.
    fileMenu->insertAction(printItem, importItem);
    connect(importItem, &QAction::triggered, this, [this] { importItemClick(); });
}

void Tmain::importItemClick()
{
    AppState& st = state_;
    if (!view_.rows().isOpen())
        return;
    const QString path = st.prompter->openFileName(importDialog(st.BaseDir));
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    // The catch covers everything down to saving the refused rows. An error at that last stage is
    // shown after the import has been stored, and does not take it back.
    try {
        import::refuseCatalogueAsSource(path, st.BaseDir + st.BaseFile);
        Query query(connection_);
        // One reading of the catalogue serves the preview, the plan and the disc count given to
        // the kept copy.
        const import::CatalogueDiscs discs = import::CatalogueDiscs::read(query, st.BaseFile);
        Timport dialog(st, this, path, discs);
        dialog.load();
        if (dialog.exec() != QDialog::Accepted)
            return;
        const import::ImportSettings settings = dialog.settings();
        // The source is opened anew with the options as the user left them in the dialog.
        const auto source = import::openImportSource(path, dialog.sourceOptions());

        // Reading a large file shows its progress past the usual delay; Cancel
        // stops before anything is written.
        QProgressDialog progress(QStringLiteral("Чтение файла %1...").arg(name),
                                 QStringLiteral("Отмена"), 0, 1000, this);
        progress.setWindowTitle(ImportCaption);
        progress.setWindowModality(Qt::WindowModal);
        // Left on, these two would reset and hide the dialog as soon as the value reached 1000,
        // even with planning still going on. It is closed by hand once planImport returns.
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setMinimumDuration(LongWork::delayMs());
        QElapsedTimer clock;
        clock.start();
        const auto plan =
            import::planImport(discs, *source, settings, [&](qint64 consumed, qint64 size) {
                // The dialog is also shown from here once the delay has passed, whatever its own
                // timer has decided.
                if (clock.elapsed() >= LongWork::delayMs() && !progress.isVisible())
                    progress.show();
                // Multiplying before dividing keeps the fraction: 3 MB read of 12 MB gives 250 of
                // 1000. A size of zero shows 0 instead of dividing by it.
                progress.setValue(size > 0 ? int(consumed * 1000 / size) : 0);
                // Lets a click on Cancel arrive, so that the return value below can tell
                // planImport to stop.
                QCoreApplication::processEvents();
                return !progress.wasCanceled();
            });
        progress.close();
        // An empty plan is taken as a cancelled reading.
        if (!plan) {
            showResult(QStringLiteral("Импорт отменён: в базу данных ничего не записано"));
            return;
        }

        // Only a No to the question about refused rows turns this off; a plan without refusals is
        // not asked about.
        bool store = true;
        if (!plan->refused.empty()) {
            store = st.prompter->message(
                        ImportCaption,
                        QStringLiteral("Эти строки файла %1 в базу данных записать нельзя:\r%2\r\r"
                                       "Импортировать остальные диски?")
                            .arg(name, listed(*plan)),
                        MessageIcon::Question, MessageButtons::YesNo) == Answer::Yes;
        }
        QString result;
        if (store && !plan->changesNothing()) {
            // The catalogue as it was stays in the user's data folder; without
            // that copy nothing is written.
            const kept_copies::Place place = kept_copies::configuredPlace(st.settings());
            // Has to stay ahead of applyImportAsStep: a StoreError thrown here jumps to the catch,
            // past the write.
            kept_copies::keep(place, st.BaseDir, st.BaseFile, kept_copies::Reason::Import,
                              discs.size(), st.clock->now(),
                              kept_copies::Afterwards::WrittenInPlace);
            st.undo->push(import::applyImportAsStep(query, st.BaseFile, *plan, name));
            view_.refresh();
            result = import::summary(*plan);
        } else if (store) {
            result = import::summary(*plan) + QStringLiteral("\rБаза данных не изменилась.");
        } else {
            result = QStringLiteral("Импорт отменён: в базу данных ничего не записано.");
        }
        // Only the text before the first '\r' goes here; the message that follows shows the whole
        // result.
        showResult(result.section(u'\r', 0, 0));
        if (plan->refused.empty()) {
            st.prompter->message(ImportCaption, result, MessageIcon::Information,
                                 MessageButtons::Ok);
            return;
        }
        // Offered even when the user declined the import, so the refused rows can be kept for
        // correction either way.
        if (st.prompter->message(ImportCaption,
                                 result + QStringLiteral("\rСохранить список непринятых строк в "
                                                         "текстовый файл?"),
                                 MessageIcon::Question, MessageButtons::YesNo) != Answer::Yes)
            return;
        FileDialogRequest save;
        save.title = QStringLiteral("Список непринятых строк");
        save.filterText = QStringLiteral("Текстовый файл ( *.txt )");
        save.pattern = QStringLiteral("*.txt");
        save.defaultSuffix = QStringLiteral("txt");
        // For "new.csv" the proposal is "new - не принято.txt" beside the source file.
        save.directory = QFileInfo(path).absolutePath() + QLatin1Char('/') +
                         QFileInfo(path).completeBaseName() + QStringLiteral(" - не принято.txt");
        const QString chosen = st.prompter->saveFileName(save);
        if (!chosen.isEmpty())
            catalogue_export::writeFile(chosen, import::refusedList(*plan).toUtf8());
    } catch (const StoreError& error) {
        st.prompter->showError(error);
    }
}

} // namespace korvel
