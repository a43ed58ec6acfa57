#include "shell/Tmain.h"

#include <QDir>
#include <QFileInfo>

#include "store/CatalogueFileNames.h"
#include "store/NumberedErrors.h"
#include "store/Prompter.h"
#include "store/SettingsKeys.h"
#include "store/TableUpgrade.h"
#include "store/engine/FileSystem.h"
#include "store/engine/StoreError.h"
#include "ui/ProgramEnd.h"

// The main window's file commands (create, open, save as, clear) and the table
// upgrade that every opened catalogue goes through.

namespace korvel {
namespace {

using catalogue_names::existingMemo;
using catalogue_names::memoNameFor;

FileDialogRequest catalogueDialog(const QString& title, bool addsSuffix)
{
    FileDialogRequest request;
    request.title = title;
    request.filterText = QStringLiteral("Файлы базы данных DBase ( *.dbf )");
    request.pattern = QStringLiteral("*.dbf");
    request.defaultSuffix = addsSuffix ? QStringLiteral("dbf") : QString();
    return request;
}

const QString NewTableColumns =
    QStringLiteral("( NAM char(100), TYP char(100), GEN char(100), OWN char(100), WHER char(100), "
                   "DAT date, DAT2 date, COMM memo)");

// The same file under two spellings of its path (a folder link, "..").
bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return QDir::cleanPath(a) == QDir::cleanPath(b) ||
           (!ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath());
}

// Removes a table file and its memo file (in any letter case); what is not
// there, or refuses, is passed over: the statement that opens a table later
// reports any real problem.
void removePairQuietly(FileSystem& files, const QString& folder, const QString& table)
{
    try {
        const QString memo = existingMemo(files, folder, table);
        if (files.exists(folder + table))
            files.remove(folder + table);
        if (!memo.isEmpty())
            files.remove(folder + memo);
    } catch (const StoreError&) {
    }
}

// Names the catalogue in base.ini, so the next start opens it, and reads the
// user's name as the file commands do.
void rememberCatalogue(AppState& st, const QString& folder, const QString& table)
{
    SettingsFile settings = st.settings();
    settings.writeText(settings::BaseDir, folder);
    settings.writeText(settings::BaseFile, table);
    st.Owner = settings.readText(settings::Owner, QStringLiteral("не выбран"));
}

// A failed load forgets the catalogue's name, so the next start does not try
// it again. A settings file that refuses even this is passed over: the
// numbered error shown right after is what the user needs to hear.
void forgetCatalogue(const AppState& st)
{
    try {
        st.settings().writeText(settings::BaseFile, QString());
    } catch (const StoreError&) {
    }
}

// Points the main connection at folder and shows every disc of table.
void reopenMainDataSet(Connection& connection, Query& main, const QString& folder,
                       const QString& table)
{
    connection.disconnect();
    main.close();
    connection.setConnectionText(Connection::connectionTextFor(folder));
    connection.connect();
    main.clearLines();
    main.addLine(QStringLiteral("select * from ") + table);
    main.open();
}

} // namespace

// --- Create ----------------------------------------------------------------------

void Tmain::createItemClick()
{
    AppState& st = state_;
    FileSystem& files = connection_.files();
    for (;;) {
        st.ReminderPending = 2;
        setPanelText(
            0, QStringLiteral("Пробелы в имени файла будут заменены на нижнее подчеркивание!"));
        const QString chosen = st.prompter->saveFileName(
            catalogueDialog(QStringLiteral("Создание базы данных"), true));
        if (chosen.isEmpty()) {
            st.StatusNote = 0;
            return;
        }
        const catalogue_names::SplitPath split = catalogue_names::split(chosen);
        st.BaseFile = split.fileName;
        st.BaseDir = split.folder;
        if (catalogue_names::hasBlank(st.BaseFile)) {
            if (numbered_errors::show(3214, *st.prompter, *st.urls) != Answer::Yes)
                continue;
            st.BaseFile = catalogue_names::underscored(st.BaseFile);
        }
        if (files.exists(chosen) || files.exists(st.BaseDir + st.BaseFile)) {
            setPanelText(
                0, QStringLiteral("Файл с таким именем уже существует. Задайте другое имя файла"));
            numbered_errors::show(3206, *st.prompter, *st.urls);
            continue;
        }

        try {
            rememberCatalogue(st, st.BaseDir, st.BaseFile);
        } catch (const StoreError& error) {
            st.prompter->showError(error.text());
            st.StatusNote = 0;
            return;
        }

        try {
            // The new table is made on a connection of its own, not the shared one.
            Connection creator(connection_.sharedFiles());
            creator.setConnectionText(Connection::connectionTextFor(st.BaseDir));
            creator.connect();
            Query create(creator);
            create.addLine(QStringLiteral("create table ") + st.BaseFile);
            create.addLine(NewTableColumns);
            create.execute();

            reopenMainDataSet(connection_, mainQuery_, st.BaseDir, st.BaseFile);
            bindComment(true);
            MenuEnable();
            st.Loaded = true;
            st.StatusNote = 0;
            st.FilterCode = 0;
        } catch (const StoreError&) {
            forgetCatalogue(st);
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
    AppState& st = state_;
    FileSystem& files = connection_.files();
    for (;;) {
        st.ReminderPending = 2;
        setPanelText(0, QStringLiteral("Загрузка базы данных"));
        const QString chosen = st.prompter->openFileName(
            catalogueDialog(QStringLiteral("Загрузка базы данных"), false));
        if (chosen.isEmpty()) {
            st.StatusNote = 0;
            return;
        }
        if (!files.exists(chosen)) {
            numbered_errors::show(3212, *st.prompter, *st.urls);
            continue;
        }
        const catalogue_names::SplitPath split = catalogue_names::split(chosen);
        st.BaseFile = split.fileName;
        st.BaseDir = split.folder;

        if (catalogue_names::hasBlank(st.BaseFile)) {
            if (numbered_errors::show(3210, *st.prompter, *st.urls) != Answer::Yes)
                continue;
            st.BaseFile = catalogue_names::underscored(st.BaseFile);
            if (files.exists(st.BaseDir + st.BaseFile)) {
                if (numbered_errors::show(3211, *st.prompter, *st.urls) != Answer::Yes)
                    continue;
                removePairQuietly(files, st.BaseDir, st.BaseFile);
            }
            // The memo follows its table, named in the letter case of the table's extension.
            const QString chosenMemo = existingMemo(files, split.folder, split.fileName);
            try {
                files.rename(chosen, st.BaseDir + st.BaseFile);
            } catch (const StoreError&) {
            }
            if (!chosenMemo.isEmpty()) {
                try {
                    files.rename(split.folder + chosenMemo, st.BaseDir + memoNameFor(st.BaseFile));
                } catch (const StoreError&) {
                }
            }
        }

        try {
            connection_.disconnect();
            rememberCatalogue(st, st.BaseDir, st.BaseFile);
            connection_.setConnectionText(Connection::connectionTextFor(st.BaseDir));
            BaseUpgrade();
            mainQuery_.close();
            mainQuery_.clearLines();
            mainQuery_.addLine(QStringLiteral("select * from ") + st.BaseFile);
            connection_.connect();
            mainQuery_.open();
            MenuEnable();
            st.Loaded = true;
            st.StatusNote = 0;
            st.FilterCode = 0;
        } catch (const StoreError&) {
            forgetCatalogue(st);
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
            st.StatusNote = 0;
            return;
        }
        const catalogue_names::SplitPath split = catalogue_names::split(chosen);
        QString newName = split.fileName;
        const QString newDir = split.folder;
        if (catalogue_names::hasBlank(newName)) {
            if (numbered_errors::show(3213, *st.prompter, *st.urls) != Answer::Yes)
                continue;
            newName = catalogue_names::underscored(newName);
        }
        const bool replacing = files.exists(chosen) || files.exists(newDir + newName);
        if (replacing) {
            setPanelText(0,
                         QStringLiteral("Файл с таким именем уже существует. Что будем делать?"));
            if (st.prompter->message(QStringLiteral("Сохранение"),
                                     QStringLiteral("Заменить существующий файл?"),
                                     MessageIcon::Question, MessageButtons::YesNo) != Answer::Yes)
                continue;
        }

        // Copy the pair as it is on disk: every disc, whatever the grid shows.
        // Saving onto the open catalogue itself copies nothing (a copy onto its
        // own source would empty it). A copy that fails leaves the open
        // catalogue as it was, instead of switching to a file that was not written.
        const QString source = st.BaseDir + st.BaseFile;
        const QString target = newDir + newName;
        if (!sameFile(source, target)) {
            try {
                const QString sourceMemo = existingMemo(files, st.BaseDir, st.BaseFile);
                files.copy(source, target);
                // A replaced table's memo of another letter case would be found
                // beside the copy instead of the copied one.
                const QString targetMemo = existingMemo(files, newDir, newName);
                if (!targetMemo.isEmpty() &&
                    (sourceMemo.isEmpty() || targetMemo != memoNameFor(newName)))
                    files.remove(newDir + targetMemo);
                if (!sourceMemo.isEmpty())
                    files.copy(st.BaseDir + sourceMemo, newDir + memoNameFor(newName));
            } catch (const StoreError& error) {
                st.prompter->showError(error.text());
                st.StatusNote = 0;
                return;
            }
        }

        try {
            rememberCatalogue(st, newDir, newName);
        } catch (const StoreError& error) {
            st.prompter->showError(error.text());
            st.StatusNote = 0;
            return;
        }

        try {
            reopenMainDataSet(connection_, mainQuery_, newDir, newName);
            st.StatusNote = 0;
            st.FilterCode = 0;
        } catch (const StoreError&) {
            if (!replacing)
                forgetCatalogue(st);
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
    if (st.prompter->message(caption,
                             QStringLiteral("Вы действительно хотите очистить базу данных?"),
                             MessageIcon::Question, MessageButtons::YesNo) != Answer::Yes) {
        st.StatusNote = 0;
        return;
    }
    try {
        secondQuery_.close();
        secondQuery_.clearLines();
        secondQuery_.addLine(QStringLiteral("delete * from ") + st.BaseFile);
        secondQuery_.execute();
        MenuSel();
    } catch (const StoreError& error) {
        st.prompter->showError(error.text());
        return;
    }
    st.StatusNote = 0;
    st.FilterCode = 0;
    st.prompter->message(caption, QStringLiteral("Теперь база данных девственно чиста..."),
                         MessageIcon::Information, MessageButtons::Ok);
}

// --- Table upgrade ---------------------------------------------------------------

void Tmain::BaseUpgrade()
{
    const QString table = state_.BaseFile;
    try {
        table_upgrade::run(mainQuery_, table);
        bindComment(true);
        ColResize();
        TableClr();
    } catch (const StoreError&) {
        forgetCatalogue(state_);
        numbered_errors::show(3201, *state_.prompter, *state_.urls);
        // The rebuild swaps only a complete, counted copy in, so the old table
        // is still there: name it again. Left empty, the next status refresh
        // would read the empty name and the caller's view query would fail on
        // it, ending the program instead of going on.
        state_.BaseFile = table;
        try {
            if (connection_.files().exists(connection_.folder() + table))
                state_.settings().writeText(settings::BaseFile, table);
        } catch (const StoreError&) {
        }
    }
}

} // namespace korvel
