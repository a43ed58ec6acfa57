// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Tmain.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>

#include "store/CatalogueExport.h"
#include "store/Clock.h"
#include "store/Prompter.h"
#include "store/engine/StoreError.h"
#include "ui/PrintPrompter.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"
#include "view/CataloguePrint.h"

// The main window's export and print commands: the discs the grid shows, as a
// CSV file, an HTML page or a printout.

namespace korvel {
namespace {

// Adds the export and print actions to the file menu and runs them. Both commands return at once
// when the view's rows are not open, and both title their output through headingOf, from the order
// text and count of the shown discs. Export settles on a file name and then writes to it through a
// callback; print builds a layout and hands the preview a callback that prints it. The menu and
// exitItem must exist before the actions are built.
const QString ExportCaption = QStringLiteral("Экспорт");

QString catalogueName(const AppState& st)
{
    // Only the last suffix is dropped: "discs.old.dbf" gives "discs.old".
    return QFileInfo(st.BaseFile).completeBaseName();
}

FileDialogRequest exportDialog(const QString& proposed)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Экспорт списка дисков");
    request.filterText = QStringLiteral("Таблица CSV ( *.csv );;Страница HTML ( *.html )");
    request.pattern = QStringLiteral("*.csv");
    // Taken from the proposed name, so it follows the user's choice: after "list.html" is picked
    // and its replacement declined, the next dialog defaults to html instead of csv.
    request.defaultSuffix = QFileInfo(proposed).suffix();
    request.directory = proposed;
    return request;
}

} // namespace

void Tmain::buildExportItems()
{
    // A group of their own between "Очистить базу" and "Выход".
    auto item = [this](const char* name, const QString& text, const QString& hint,
                       const QKeySequence& key) {
        auto* action = new QAction(text, fileMenu);
        action->setObjectName(QString::fromLatin1(name));
        action->setStatusTip(hint);
        if (!key.isEmpty())
            action->setShortcut(key);
        // Each action goes in directly before exitItem, so the order of the item() calls below is
        // the order in the menu.
        fileMenu->insertAction(exitItem, action);
        return action;
    };
    exportItem = item("exportItem", QStringLiteral("Экспорт..."),
                      QStringLiteral("Сохранить показанные диски в файл CSV или HTML"), {});
    printItem = item("printItem", QStringLiteral("Печать..."),
                     QStringLiteral("Напечатать список показанных дисков"),
                     QKeySequence(Qt::CTRL | Qt::Key_P));
    fileMenu->insertSeparator(exitItem);
    connect(exportItem, &QAction::triggered, this, [this] { exportItemClick(); });
    connect(printItem, &QAction::triggered, this, [this] { printItemClick(); });
}

namespace {

ExportHeading headingOf(const AppState& st, const QString& filterCaption, const QString& order,
                        int discCount)
{
    ExportHeading heading;
    heading.catalogueName = catalogueName(st);
    heading.filterCaption = filterCaption;
    heading.order = order;
    heading.date = st.clock->today();
    heading.discCount = discCount;
    return heading;
}

} // namespace

void Tmain::exportItemClick()
{
    AppState& st = state_;
    if (!view_.rows().isOpen())
        return;
    // The parts are joined without a separator, so BaseDir has to end with one. For "discs.dbf"
    // the proposed name is "discs.csv" in the catalogue's folder.
    QString proposed = st.BaseDir + catalogueName(st) + QStringLiteral(".csv");
    QString chosen;
    // Leaves with a name that is free or that the user agreed to replace; cancelling the dialog
    // ends the whole command. A declined replacement asks again, starting from the declined name.
    for (;;) {
        chosen = st.prompter->saveFileName(exportDialog(proposed));
        if (chosen.isEmpty())
            return;
        if (!QFileInfo::exists(chosen))
            break;
        if (st.prompter->message(ExportCaption,
                                 QStringLiteral("Файл %1 уже существует.\rЗаменить его?")
                                     .arg(QFileInfo(chosen).fileName()),
                                 MessageIcon::Question, MessageButtons::YesNo) == Answer::Yes)
            break;
        proposed = chosen;
    }

    // Written a row at a time: a catalogue of any size takes no more memory.
    QString order;
    // This call fills order, so it has to come before headingOf reads it for the title line.
    const TextRows rows = shownDiscRows(*grid->catalogue(), order);
    // The format follows the chosen file's name, not the filter picked in the dialog.
    const bool page = catalogue_export::formatFor(chosen) == catalogue_export::Format::Html;
    const QString titleLine =
        catalogue_export::titleLine(headingOf(st, panelText(1), order, rows.rowCount));
    try {
        // Only the HTML page carries the title line; the CSV gets the rows alone. A StoreError
        // from here skips the success text at the end.
        catalogue_export::writeFile(chosen, [&](QIODevice& file) {
            return page ? catalogue_export::writeHtml(file, rows, titleLine)
                        : catalogue_export::writeCsv(file, rows);
        });
    } catch (const StoreError& error) {
        st.prompter->showError(error);
        return;
    }
    showResult(QStringLiteral("Список дисков сохранён в файл ") + QDir::toNativeSeparators(chosen));
}

void Tmain::printItemClick()
{
    AppState& st = state_;
    // st.printing may be null, and then the command quietly does nothing.
    if (!view_.rows().isOpen() || !st.printing)
        return;
    const ShownDiscs discs = shownDiscs(*grid->catalogue());
    const CataloguePrint layout(discs.withComments(), catalogue_export::titleLine(headingOf(
                                                          st, panelText(1), discs.order,
                                                          static_cast<int>(discs.rows.size()))));

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(catalogueName(st));
    printer.setCreator(QStringLiteral("Korvel"));
    // Nine columns read best across the page.
    printer.setPageOrientation(QPageLayout::Landscape);
    // The callback holds layout by reference, so it may run only while this function is still
    // active.
    st.printing->preview(printer, [&](QPrinter& target) {
        // A result above zero counts as printed. Otherwise the output file name picks the message:
        // empty means a real printer, which is named instead of a file.
        if (layout.print(target) > 0)
            return;
        const QString file = target.outputFileName();
        st.prompter->showError(
            file.isEmpty()
                ? QStringLiteral("Не удалось напечатать список дисков: принтер %1 недоступен.")
                      .arg(target.printerName())
                : QStringLiteral("Не удалось напечатать список дисков в файл %1: файл не "
                                 "открывается для записи.")
                      .arg(QDir::toNativeSeparators(file)));
    });
}

} // namespace korvel
