// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Tmain.h"

#include <QDir>
#include <utility>

#include "store/CatalogueFileNames.h"
#include "store/CatalogueFiles.h"
#include "store/CatalogueSchema.h"
#include "store/Clock.h"
#include "store/CopyPlace.h"
#include "store/KeptCopies.h"
#include "store/LoanHistory.h"
#include "store/NumberedErrors.h"
#include "store/Prompter.h"
#include "store/QueryStatement.h"
#include "store/SettingsKeys.h"
#include "store/TableUpgrade.h"
#include "store/UndoSteps.h"
#include "store/engine/FileSystem.h"
#include "store/engine/StoreError.h"
#include "ui/ProgramEnd.h"
#include "view/LongWork.h"

// The main window's file commands (create, open, save as, clear) and the table
// upgrade that every opened catalogue goes through.

namespace korvel {
namespace {

FileDialogRequest catalogueDialog(const QString& title, bool addsSuffix)
{
    FileDialogRequest request;
    request.title = title;
    request.filterText = QStringLiteral("Файлы базы данных DBase ( *.dbf )");
    request.pattern = QStringLiteral("*.dbf");
    request.defaultSuffix = addsSuffix ? QStringLiteral("dbf") : QString();
    return request;
}

// Names the catalogue in base.ini and in the program's state.
void rememberCatalogue(AppState& st, const QString& folder, const QString& table)
{
    SettingsFile settings = st.settings();
    catalogue_files::remember(settings, folder, table);
    st.BaseDir = folder;
    st.BaseFile = table;
}

// Points the main connection at folder and shows every disc of the catalogue
// named in BaseFile, its rows read behind a progress dialog when that takes long.
void reopenMainDataSet(Tmain& window, const QString& folder)
{
    Connection& connection = window.connection();
    connection.disconnect();
    window.catalogueView().close();
    connection.setFolder(folder);
    connection.connect();
    window.showAllDiscs(QStringLiteral("Загрузка базы данных..."));
}

// A file named outside the open dialog (the command line, a later copy of the
// program) that cannot be a catalogue gets a plain message, and the program
// goes on with what it has: the dialog's own errors for such a file would end it.
bool namedCatalogueUsable(Prompter& prompter, const QString& path)
{
    QString problem;
    switch (catalogue_files::namedFileProblem(path)) {
    case catalogue_files::NamedFileProblem::None:
        return true;
    case catalogue_files::NamedFileProblem::Missing:
        problem = QStringLiteral("Файл «%1» не найден.");
        break;
    case catalogue_files::NamedFileProblem::NotAFile:
        problem = QStringLiteral("«%1» — не файл, а папка или устройство.");
        break;
    case catalogue_files::NamedFileProblem::Unreadable:
        problem = QStringLiteral("Файл «%1» не удаётся прочитать: нет прав на чтение.");
        break;
    case catalogue_files::NamedFileProblem::NotATable:
        problem = QStringLiteral("Файл «%1» не является таблицей dBase.");
        break;
    }
    prompter.message(QStringLiteral("Загрузка базы данных"),
                     problem.arg(QDir::toNativeSeparators(path)) +
                         QStringLiteral("\rKorvel продолжает работу без него."),
                     MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

// A name that no statement can carry as a table name is refused before
// anything is made, copied or renamed under it; the caller shows its dialog
// again. Blanks are judged as the command's rename will leave them.
bool tableNameUsable(Prompter& prompter, const QString& caption, const QString& fileName)
{
    const QString reason =
        catalogue_names::unusableTableNameReason(catalogue_names::underscored(fileName));
    if (reason.isEmpty())
        return true;
    prompter.message(caption, reason + QStringLiteral("\rВыберите другое имя файла."),
                     MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

// A folder that is not there (or a path through one that is not, such as
// ".../nosuchdir/../x.dbf") is refused before anything is made in it.
bool folderUsable(Prompter& prompter, const QString& caption, const FileSystem& files,
                  const QString& folder)
{
    if (folder.isEmpty() || files.isDirectory(folder))
        return true;
    prompter.message(caption,
                     QStringLiteral("Папка «%1» не существует.\rВыберите другую папку.")
                         .arg(QDir::toNativeSeparators(folder)),
                     MessageIcon::Warning, MessageButtons::Ok);
    return false;
}

} // namespace

// --- Create ----------------------------------------------------------------------

void Tmain::createItemClick()
{
    AppState& st = state_;
    FileSystem& files = connection_.files();
    const QString caption = QStringLiteral("Создание базы данных");
    for (;;) {
        st.ReminderPending = OncePerRun::Done;
        setPanelText(
            0, QStringLiteral("Пробелы в имени файла будут заменены на нижнее подчеркивание!"));
        const QString chosen = st.prompter->saveFileName(catalogueDialog(caption, true));
        if (chosen.isEmpty()) {
            return;
        }
        // Every refusal below leaves the open catalogue and the settings as they were.
        const catalogue_names::SplitPath split = catalogue_names::split(chosen);
        if (!folderUsable(*st.prompter, caption, files, split.folder) ||
            !tableNameUsable(*st.prompter, caption, split.fileName))
            continue;
        const QString folder = split.folder;
        QString table = split.fileName;
        if (catalogue_names::hasBlank(table)) {
            if (numbered_errors::show(3214, *st.prompter, *st.urls) != Answer::Yes)
                continue;
            table = catalogue_names::underscored(table);
        }
        if (catalogue_files::nameTaken(files, chosen, folder, table)) {
            setPanelText(
                0, QStringLiteral("Файл с таким именем уже существует. Задайте другое имя файла"));
            numbered_errors::show(3206, *st.prompter, *st.urls);
            continue;
        }

        // Made before it is named in base.ini: a table that cannot be made
        // (a folder that refuses it) is reported with the reason, and the
        // catalogue that is open stays open and remembered.
        try {
            catalogue_files::create(connection_, folder, table);
        } catch (const StoreError& error) {
            st.prompter->message(Prompter::captionFor(error, caption), error.text(),
                                 MessageIcon::Warning, MessageButtons::Ok);
            return;
        }

        try {
            rememberCatalogue(st, folder, table);
        } catch (const StoreError& error) {
            st.prompter->showError(error);
            return;
        }
        try {
            forgetSelection();
            reopenMainDataSet(*this, st.BaseDir);
            bindComment(true);
            MenuEnable();
            st.catalogue = CatalogueState::Open;
        } catch (const StoreError&) {
            catalogue_files::forget(st.settings());
            numbered_errors::show(3207, *st.prompter, *st.urls);
            st.ender->end(1);
            return;
        }
        MM(); // the new catalogue and the user, now that the note is back to normal
        return;
    }
}

// --- Open ------------------------------------------------------------------------

void Tmain::loadItemClick()
{
    loadCatalogueFile(QString());
}

void Tmain::loadCatalogueFile(const QString& named)
{
    AppState& st = state_;
    FileSystem& files = connection_.files();
    if (!named.isEmpty() && !namedCatalogueUsable(*st.prompter, named))
        return;
    QString given = named;
    for (;;) {
        st.ReminderPending = OncePerRun::Done;
        setPanelText(0, QStringLiteral("Загрузка базы данных"));
        const QString chosen = given.isEmpty() ? st.prompter->openFileName(catalogueDialog(
                                                     QStringLiteral("Загрузка базы данных"), false))
                                               : std::exchange(given, QString());
        if (chosen.isEmpty()) {
            return;
        }
        if (!files.exists(chosen)) {
            numbered_errors::show(3212, *st.prompter, *st.urls);
            continue;
        }
        const catalogue_names::SplitPath split = catalogue_names::split(chosen);
        if (!tableNameUsable(*st.prompter, QStringLiteral("Загрузка базы данных"), split.fileName))
            continue;
        // The open catalogue stays the state's until the chosen one is opened.
        const QString folder = split.folder;
        QString table = split.fileName;

        if (catalogue_names::hasBlank(table)) {
            if (numbered_errors::show(3210, *st.prompter, *st.urls) != Answer::Yes)
                continue;
            table = catalogue_names::underscored(table);
            const bool replace = files.exists(folder + table);
            if (replace && numbered_errors::show(3211, *st.prompter, *st.urls) != Answer::Yes)
                continue;
            catalogue_files::renameQuietly(files, folder, split.fileName, table, replace);
        }

        try {
            connection_.disconnect();
            rememberCatalogue(st, folder, table);
            connection_.setFolder(folder);
            BaseUpgrade();
            view_.close();
            connection_.connect();
            forgetSelection();
            st.catalogue = CatalogueState::Open;
            showAllDiscs(QStringLiteral("Загрузка базы данных..."));
            MenuEnable();
        } catch (const StoreError& error) {
            if (error.kind() == StoreError::Kind::Damaged) {
                unreadableCatalogue(error);
                return;
            }
            catalogue_files::forget(st.settings());
            numbered_errors::show(3202, *st.prompter, *st.urls);
            st.ender->end(1);
        }
        return;
    }
}

// --- Save as ---------------------------------------------------------------------

void Tmain::saveAsItemClick()
{
    AppState& st = state_;
    FileSystem& files = connection_.files();
    for (;;) {
        setPanelText(0, QStringLiteral("Сохранение базы данных"));
        const QString chosen = st.prompter->saveFileName(
            catalogueDialog(QStringLiteral("Сохранение базы данных"), true));
        if (chosen.isEmpty()) {
            return;
        }
        const catalogue_names::SplitPath split = catalogue_names::split(chosen);
        if (!tableNameUsable(*st.prompter, QStringLiteral("Сохранение базы данных"),
                             split.fileName))
            continue;
        QString newName = split.fileName;
        const QString newDir = split.folder;
        if (catalogue_names::hasBlank(newName)) {
            if (numbered_errors::show(3213, *st.prompter, *st.urls) != Answer::Yes)
                continue;
            newName = catalogue_names::underscored(newName);
        }
        const bool replacing = catalogue_files::nameTaken(files, chosen, newDir, newName);
        if (replacing) {
            setPanelText(0,
                         QStringLiteral("Файл с таким именем уже существует. Что будем делать?"));
            if (st.prompter->message(QStringLiteral("Сохранение"),
                                     QStringLiteral("Заменить существующий файл?"),
                                     MessageIcon::Question, MessageButtons::YesNo) != Answer::Yes)
                continue;
        }

        // A copy that fails leaves the open catalogue as it was, instead of
        // switching to a file that was not written.
        try {
            LongWork::run(this, QStringLiteral("Сохранение базы данных"),
                          QStringLiteral("Сохранение базы данных..."), [&] {
                              catalogue_files::saveAs(connection_, st.BaseDir, st.BaseFile, newDir,
                                                      newName);
                          });
        } catch (const StoreError& error) {
            st.prompter->showError(catalogue_files::copyRefusal(newDir, newName, error),
                                   Prompter::captionFor(error, Prompter::ErrorCaption));
            return;
        }

        try {
            rememberCatalogue(st, newDir, newName);
        } catch (const StoreError& error) {
            st.prompter->showError(error);
            return;
        }

        try {
            forgetSelection();
            reopenMainDataSet(*this, newDir);
        } catch (const StoreError&) {
            if (!replacing)
                catalogue_files::forget(st.settings());
            numbered_errors::show(replacing ? 3208 : 3209, *st.prompter, *st.urls);
            st.ender->end(1);
        }
        return;
    }
}

// --- Clear -----------------------------------------------------------------------

void Tmain::clearItemClick()
{
    AppState& st = state_;
    const QString caption = QStringLiteral("Очистка базы");
    if (st.prompter->message(
            caption, QStringLiteral("Вы действительно хотите очистить базу данных?"),
            MessageIcon::Question, MessageButtons::YesNoDefaultNo) != Answer::Yes) {
        return;
    }
    loans::HistoryFailure historyFailure;
    // The loans' part of the clear's step back, for the step the undo keeps.
    std::optional<undo::UndoAction> recallLoans;
    undo::UndoStep step;
    try {
        LongWork::run(this, caption, QStringLiteral("Очистка базы данных..."), [&] {
            const undo::SeenRows before = undo::allRows(secondQuery_, st.BaseFile);
            catalogue_files::clear(secondQuery_, st.BaseFile);
            step = undo::deleted(secondQuery_, before, undo::clearWhat());
            // The loans go with the discs; a history that refuses leaves the
            // catalogue cleared all the same.
            try {
                recallLoans = loans::clearLoans(connection_, st.BaseFile);
            } catch (const StoreError& error) {
                historyFailure = StoreError(
                    error.kind(), QStringLiteral("История выдачи не очищена: ") + error.text());
            }
        });
        if (recallLoans)
            step.actions.push_back(std::move(*recallLoans));
        st.undo->push(std::move(step));
        MenuSel();
    } catch (const StoreError& error) {
        st.prompter->showError(error);
        return;
    }
    if (historyFailure)
        st.prompter->showError(historyFailure->text());
    st.prompter->message(caption, QStringLiteral("Теперь база данных девственно чиста..."),
                         MessageIcon::Information, MessageButtons::Ok);
}

// --- Table upgrade ---------------------------------------------------------------

void Tmain::BaseUpgrade()
{
    const QString table = state_.BaseFile;
    try {
        // The rebuild runs on a query of its own, away from the grid's.
        view_.close();
        table_upgrade::Outcome outcome;
        // The files a rebuild replaces are kept as a copy in the data folder.
        const kept_copies::Place place = kept_copies::configuredPlace(state_.settings());
        const QDateTime now = state_.clock->now();
        LongWork::run(this, QStringLiteral("Загрузка базы данных"),
                      QStringLiteral("Загрузка базы данных..."), [&] {
                          Query rebuild(connection_);
                          outcome = table_upgrade::run(rebuild, table, place, now);
                      });
        bindComment(true);
        ColResize();
        TableClr();
        // A catalogue that is read as it is (no memo file, no right to write,
        // damaged files read for what is sound in them) still opens; the user
        // hears once why changes will not be kept.
        if (!outcome.note.isEmpty()) {
            const QString caption = outcome.aboutMemoFile ? Prompter::MemoFileCaption
                                                          : QStringLiteral("Загрузка базы данных");
            state_.prompter->message(caption, outcome.note, MessageIcon::Warning,
                                     MessageButtons::Ok);
        }
    } catch (const StoreError& error) {
        // Damage that leaves nothing to read (a table header that is not one)
        // is reported by the open that follows, with the engine's own words;
        // the catalogue stays remembered.
        if (error.kind() == StoreError::Kind::Damaged)
            return;
        catalogue_files::forget(state_.settings());
        numbered_errors::show(3201, *state_.prompter, *state_.urls);
        // The rebuild swaps only a complete, counted copy in, so the old table
        // is still there: name it again. Left empty, the next status refresh
        // would read the empty name and the caller's view query would fail on
        // it, ending the program instead of going on.
        state_.BaseFile = table;
        catalogue_files::rememberIfPresent(state_.settings(), connection_.files(),
                                           connection_.folder(), table);
    }
}

// --- Damaged files ----------------------------------------------------------------

void Tmain::unreadableCatalogue(const StoreError& error)
{
    // Nothing of it can be shown, yet it stays named in base.ini and on disk
    // as it is: the user may mend or replace the files and start again.
    state_.prompter->message(Prompter::captionFor(error, QStringLiteral("Загрузка базы данных")),
                             error.text() +
                                 QStringLiteral("\rKorvel продолжает работу без базы данных; "
                                                "файлы оставлены как есть."),
                             MessageIcon::Warning, MessageButtons::Ok);
    state_.catalogue = CatalogueState::NotFound;
    view_.close();
    connection_.disconnect();
    MenuDisable();
    MM();
}

} // namespace korvel
