// SPDX-License-Identifier: GPL-3.0-or-later
// «Импорт...»: the File menu's item, the preview of a chosen file as discs,
// and what the import leaves in the catalogue and tells the user, driven as a
// user drives them.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "records/Timport.h"
#include "shell/Tmain.h"
#include "store/KeptCopies.h"
#include "store/Undo.h"
#include "store/engine/TextCodec.h"
#include "support/ProgramFixture.h"
#include "ui/MenuLetters.h"
#include "ui/PanelButton.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"
#include "view/LongWork.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// The import tests run the whole menu command on a catalogue of one disc. Each queues on
// program.prompter the file and answers the import will ask for, registers a whenModal callback
// where a preview is expected, and only then triggers importItem. The command runs its dialogs
// inside trigger(), so callbacks copy what they see into locals that are checked once it returns.
// Results are then read from the grid's model, the recorded messages, the undo state and the files
// left on disk.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the test that called it goes on. The file is closed
    // when QFile goes out of scope, so its bytes are on disk before an import opens it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray cp1251(const QString& text)
{
    return TextCodec::cp1251().encode(text).bytes;
}

class ImportCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy kept before an import goes to a data folder of this test's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        // The catalogue's only disc. A test where nothing may be stored expects titles() to be
        // just «Кино», and the update test turns this disc's type from CD into LP.
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), {{QStringLiteral("Кино"),
                                                                      QStringLiteral("CD"),
                                                                      QStringLiteral("Рок"),
                                                                      QStringLiteral("Я"),
                                                                      QStringLiteral("Я"),
                                                                      QDate(2024, 5, 1),
                                                                      {},
                                                                      {}}});
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
        program.start();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // program that has ended.
        ASSERT_FALSE(program.ended());
    }

    Tmain& main() { return program.main(); }
    // Asks the grid at every call, so tests need not hold a model across an import or an undo.
    const CatalogueModel& model() { return *main().grid->catalogue(); }

    QStringList titles()
    {
        QStringList list;
        for (int row = 0; row < model().rowCount(); ++row)
            list << model().index(row, 1).data().toString();
        // Sorting frees the tests from the grid's own order. The comparison is by character code,
        // so «Ёлка» (U+0401) comes before «Кино» (U+041A).
        list.sort();
        return list;
    }

    // A spreadsheet's CSV in the catalogue's folder: semicolons, cp1251, the grid's titles.
    QString spreadsheet(const QString& body)
    {
        const QString path = program.folder.catalogueDir() + QStringLiteral("таблица.csv");
        writeFile(path, cp1251(QStringLiteral("Название CD;Тип;Жанр;Дата записи\r\n") + body));
        return path;
    }

    // Declared before program and so destroyed after it: the data folder outlives the program that
    // writes there.
    QTemporaryDir dataHome;
    ProgramFixture program;
};

TEST_F(ImportCommands, TheItemFollowsExportWithItsHint)
{
    const QList<QAction*> items = main().fileMenu->actions();
    const auto at = items.indexOf(main().importItem);
    ASSERT_GT(at, 0);
    EXPECT_EQ(items[at - 1], main().exportItem);
    EXPECT_EQ(menu_letters::caption(main().importItem), QStringLiteral("Импорт..."));
    EXPECT_EQ(main().importItem->statusTip(),
              QStringLiteral("Добавить в базу данных диски из другого файла"));
}

TEST_F(ImportCommands, ThePreviewShowsTheDiscsAndTheImportStoresThemAsOneStepBack)
{
    const QString path = spreadsheet(QStringLiteral("Ёлка;DVD;Комедия;02.03.2024\r\n"
                                                    "Кино;LP;Поп;03.03.2024\r\n"));
    program.prompter.openFile(path);
    QStringList shown;
    QString charset;
    QString titleColumn;
    whenModal([&](QWidget* dialog) {
        auto* preview = dialog->findChild<QTableWidget*>(QStringLiteral("preview"));
        ASSERT_NE(preview, nullptr);
        for (int r = 0; r < preview->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < preview->columnCount(); ++c)
                cells << preview->item(r, c)->text();
            // Joining with a bar lets one string check a whole row, empty cells included: an empty
            // cell shows as two bars in a row.
            shown << cells.join(u'|');
        }
        charset = dialog->findChild<QComboBox*>(QStringLiteral("charset"))->currentText();
        titleColumn = dialog->findChild<QComboBox*>(QStringLiteral("fieldNAM"))->currentText();
        // With this choice the row for «Кино» changes the disc already there instead of adding a
        // second one, hence one added and one updated below.
        dialog->findChild<QRadioButton*>(QStringLiteral("update"))->setChecked(true);
        dialog->findChild<PanelButton*>(QStringLiteral("importbtn"))->click();
    });
    main().importItem->trigger();

    EXPECT_EQ(charset, QStringLiteral("Windows, кириллица (1251)"));
    EXPECT_EQ(titleColumn, QStringLiteral("Название CD"));
    // The cells are the line in the file, the reason for refusal (empty here), then the disc's
    // fields. The file has no column for the two «Я», yet the preview shows them filled in.
    EXPECT_EQ(shown, (QStringList{"2||Ёлка|DVD|Комедия|Я|Я|02.03.2024||",
                                  "3||Кино|LP|Поп|Я|Я|03.03.2024||"}));
    EXPECT_EQ(program.prompter.messageTexts().back(),
              QStringLiteral("Добавлено дисков: 1. Обновлено: 1. Пропущено: 0. Не принято: 0."));
    EXPECT_EQ(titles(), (QStringList{"Ёлка", "Кино"}));
    QString kinoType;
    // The disc is looked up by title because its row after the import is not assumed.
    for (int row = 0; row < model().rowCount(); ++row) {
        if (model().index(row, 1).data().toString() == QStringLiteral("Кино"))
            kinoType = model().index(row, 2).data().toString();
    }
    EXPECT_EQ(kinoType, QStringLiteral("LP"));
    ASSERT_TRUE(program.state.undo->canUndo());
    EXPECT_EQ(program.state.undo->nextWhat(), QStringLiteral("импорт из файла «таблица.csv»"));
    // The catalogue as it was before, kept as a copy of its one disc.
    const auto copies = kept_copies::list(kept_copies::defaultRoot(), program.folder.catalogueDir(),
                                          QStringLiteral("discs.dbf"));
    // Must hold before copies[0] is read.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].reason, kept_copies::Reason::Import);
    // One disc shows that the copy was taken before the import, which leaves two.
    EXPECT_EQ(copies[0].discs, 1);
    EXPECT_TRUE(copies[0].sound) << copies[0].problem.toStdString();
    // Proves that the XDG_DATA_HOME set in SetUp took effect and the copy did not land in the real
    // user's data folder.
    EXPECT_TRUE(kept_copies::defaultRoot().startsWith(dataHome.path()));

    // «Отменить» takes the whole import back.
    ASSERT_TRUE(main().undoItem->isEnabled());
    // A single undo must both remove «Ёлка» and give «Кино» its type CD back.
    main().undoItem->trigger();
    EXPECT_EQ(titles(), QStringList{"Кино"});
    EXPECT_EQ(model().index(0, 2).data().toString(), QStringLiteral("CD"));
}

TEST_F(ImportCommands, RefusedRowsAreListedAndNothingIsStoredWhenTheUserSaysNo)
{
    const QString path = spreadsheet(QStringLiteral("Ёлка;DVD;;02.03.2024\r\n"
                                                    ";DVD;;02.03.2024\r\n"
                                                    "Снег;CD;;32.01.2024\r\n"));
    const QString list = program.folder.catalogueDir() + QStringLiteral("не принято.txt");
    // No declines importing the remaining disc; Yes answers the message that follows, after which
    // the refused rows are written to list.
    program.prompter.openFile(path).answer(Answer::No).answer(Answer::Yes).saveFile(list);
    QStringList reasons;
    whenModal([&](QWidget* dialog) {
        auto* preview = dialog->findChild<QTableWidget*>(QStringLiteral("preview"));
        for (int r = 0; r < preview->rowCount(); ++r)
            reasons << preview->item(r, 1)->text();
        dialog->findChild<PanelButton*>(QStringLiteral("importbtn"))->click();
    });
    main().importItem->trigger();

    EXPECT_EQ(reasons,
              (QStringList{"", "нет названия диска", "«32.01.2024» в поле «Дата записи» не дата"}));
    const QStringList texts = program.prompter.messageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Эти строки файла таблица.csv в базу данных записать "
                                       "нельзя:\rСтрока 3: нет названия диска\rСтрока 4: "
                                       "«32.01.2024» в поле «Дата записи» не дата\r\r"
                                       "Импортировать остальные диски?"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Импорт отменён: в базу данных ничего не "
                                                   "записано.")));
    // Even the good row, «Ёлка», stays out after No.
    EXPECT_EQ(titles(), QStringList{"Кино"});
    EXPECT_FALSE(program.state.undo->canUndo());
    QFile saved(list);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so its line ends are compared exactly: \n here, while
    // the message box text uses \r.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()),
              QStringLiteral("Строка 3: нет названия диска\n"
                             "Строка 4: «32.01.2024» в поле «Дата записи» не дата\n"));
}

TEST_F(ImportCommands, BackInThePreviewAndTheCatalogueItselfStoreNothing)
{
    const QString path = spreadsheet(QStringLiteral("Ёлка;DVD;;02.03.2024\r\n"));
    program.prompter.openFile(path);
    whenModal([](QWidget* dialog) {
        dialog->findChild<PanelButton*>(QStringLiteral("closebtn"))->click();
    });
    main().importItem->trigger();
    EXPECT_EQ(titles(), QStringList{"Кино"});

    // Set only for the second attempt, which is meant to end in an error. No preview callback is
    // registered for it, because the catalogue's own file is refused before a preview.
    program.prompter.allowErrors(true);
    program.prompter.openFile(program.folder.catalogueDir() + QStringLiteral("discs.dbf"));
    main().importItem->trigger();
    ASSERT_EQ(program.prompter.errorTexts().size(), 1);
    EXPECT_TRUE(program.prompter.errorTexts()[0].contains(QStringLiteral("сам открытый каталог")));
    EXPECT_EQ(titles(), QStringList{"Кино"});
    EXPECT_FALSE(program.state.undo->canUndo());
}

// A file that takes a while shows its progress; Cancel there stores nothing.
TEST_F(ImportCommands, CancelInTheProgressStoresNothing)
{
    QString body;
    for (int i = 0; i < 60000; ++i)
        body += QStringLiteral("Диск %1;CD;;02.03.2024\r\n").arg(i);
    program.prompter.openFile(spreadsheet(body));
    // With no delay the progress dialog appears at once, however fast the machine. The setting is
    // static, so it is put back after the import to keep it from other tests.
    LongWork::setDelayForTesting(0);
    bool cancelled = false;
    whenModal([&](QWidget* dialog) {
        // Registered before the click, since the progress dialog opens while click() is still
        // running. If another dialog came up instead, the cast would give null and cancelled would
        // stay false.
        whenModal([&](QWidget* progress) {
            if (auto* bar = qobject_cast<QProgressDialog*>(progress)) {
                bar->cancel();
                cancelled = true;
            }
        });
        dialog->findChild<PanelButton*>(QStringLiteral("importbtn"))->click();
    });
    main().importItem->trigger();
    LongWork::setDelayForTesting(-1);
    EXPECT_TRUE(cancelled) << "no progress was shown";
    EXPECT_EQ(titles(), QStringList{"Кино"});
    // This cancellation is reported in the main window's panel.
    EXPECT_EQ(main().panelText(0),
              QStringLiteral("Импорт отменён: в базу данных ничего не записано"));
    EXPECT_FALSE(program.state.undo->canUndo());
}

TEST_F(ImportCommands, AChangedCharacterSetReadsTheFileAgain)
{
    const QString path = program.folder.catalogueDir() + QStringLiteral("dos.csv");
    writeFile(path, TextCodec::cp866().encode(QStringLiteral("Название CD\r\nЁжик\r\n")).bytes);
    program.prompter.openFile(path);
    QStringList seen;
    whenModal([&](QWidget* dialog) {
        auto* preview = dialog->findChild<QTableWidget*>(QStringLiteral("preview"));
        auto* charset = dialog->findChild<QComboBox*>(QStringLiteral("charset"));
        seen << charset->currentText() << preview->item(0, 2)->text();
        charset->setCurrentIndex(charset->findText(QStringLiteral("Windows, кириллица (1251)")));
        // The cell is fetched anew, as reading the file again may replace the table's items.
        seen << preview->item(0, 2)->text();
        dialog->findChild<PanelButton*>(QStringLiteral("closebtn"))->click();
    });
    main().importItem->trigger();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], QStringLiteral("DOS, кириллица (866)"));
    EXPECT_EQ(seen[1], QStringLiteral("Ёжик"));
    // In cp866 «Ёжик» is the bytes F0 A6 A8 AA, which cp1251 reads as «р¦ЁЄ». The column title is
    // garbled by the same switch, so the test asks only that the cell differs.
    EXPECT_NE(seen[2], QStringLiteral("Ёжик"));
}

} // namespace
