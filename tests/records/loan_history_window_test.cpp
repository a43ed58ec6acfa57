// SPDX-License-Identifier: GPL-3.0-or-later
// The loan history as the user meets it: written by the give and the return,
// read in «История выдачи» with its filters, order, totals and export.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <functional>

#include "RecordsFixture.h"
#include "records/LoanTableModel.h"
#include "records/Tgiver.h"
#include "records/Thistory.h"
#include "records/Tredact.h"
#include "shell/LoanCommands.h"
#include "store/LoanStatements.h"
#include "ui/MenuLetters.h"
#include "ui/PanelButton.h"

namespace korvel::test {
namespace {

// Checks that loans written by the give, return and edit commands reach the history table, and
// that the history window shows, filters, sorts, totals and exports them. Loans get into the table
// in two ways: through the program's own windows, or straight through a statement when a test
// needs fixed dates. Results are read from the model behind the window's list, so they include the
// filters and the order in force. This name is shared by the helpers and by the tests that put a
// directory or junk bytes in the table's place.
const QString History = QStringLiteral("discs_loans.dbf");

class LoanHistoryWindow : public RecordsFixture
{
protected:
    LoanCommands& commands() { return main().loanCommands(); }
    // Belongs to the main window's loan commands; the same window is used by the menu item and by
    // the tests that load it directly.
    Thistory& window() { return *commands().historyWindow(); }

    // The rows the window shows, each as its cells joined by "|".
    QStringList shown()
    {
        QStringList lines;
        // The list's own model is read, not the table, so filtered rows are absent and the lines
        // come in the displayed order.
        QAbstractItemModel* model = window().list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

    // Puts a loan into the history without touching the catalogue. The day given out must be a
    // valid date, because its parsed value is used unchecked; an empty due or back date stands for
    // none. The owner is Анна in all of them.
    void loan(const char* title, const char* who, const char* out, const char* due,
              const char* back)
    {
        // The table is created by the first loan only; later loans add to it.
        if (!QFile::exists(state.BaseDir + History))
            run(loans::createHistory(History, Table));
        loans::LoanEntry entry{QString::fromUtf8(title),
                               QString::fromUtf8(who),
                               QStringLiteral("Анна"),
                               *ShortDate::parse(QString::fromLatin1(out)),
                               ShortDate::parse(QString::fromLatin1(due)),
                               ShortDate::parse(QString::fromLatin1(back))};
        run(loans::insertLoan(History, entry));
    }

    // Lends through the giver window as a user would, with 20.05.2024 as the return date. The box
    // is unticked so that this date is stored whatever the setting says.
    void give(int row, const QString& holder)
    {
        openGrid();
        grid().moveTo(row);
        windows->giver->show();
        windows->giver->nodate->setChecked(false);
        windows->giver->date1->setDate(QDate(2024, 5, 20));
        windows->giver->whr->setEditText(holder);
        windows->giver->okbtn->click();
    }
};

TEST_F(LoanHistoryWindow, TheGiveAndTheReturnShowInTheDiscsHistory)
{
    insert(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("Heat"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    give(1, QStringLiteral("Борис"));
    give(2, QStringLiteral("Вера"));
    // Given on 15.05 and due on 20.05, so a return on 25.05 is late and makes ten days out.
    program.clock.setToday(QDate(2024, 5, 25)); // five days after the due date
    openGrid();
    grid().moveTo(1);
    main().returnItemClick(); // the user's own disc comes back without a question
    EXPECT_EQ(prompter.count(), 0);

    // The grid is opened and moved again because the history window offers the disc the grid
    // stands on.
    openGrid();
    grid().moveTo(1);
    // The checks sit in a callback; without this flag the test would pass if the window never
    // appeared.
    bool seen = false;
    whileShown(&window(), [&] {
        seen = true;
        EXPECT_TRUE(window().onlyDisc->isChecked());
        EXPECT_EQ(window().onlyDisc->text(), QStringLiteral("Только диск «Alien»"));
        EXPECT_EQ(shown(), QStringList{"Alien|Борис|Анна|15.05.2024|20.05.2024|25.05.2024|10"});
        EXPECT_EQ(window().totals->text(),
                  QStringLiteral("Выдач: 1, с опозданием: 1, самая долгая: 10 дн. — «Alien», "
                                 "Борис"));
        window().onlyDisc->setChecked(false); // the choice that shows every loan
        // Heat is still out, so its days run to the current date: 15.05 to 25.05 is 10, the same
        // as for the returned Alien.
        EXPECT_EQ(shown(), (QStringList{"Alien|Борис|Анна|15.05.2024|20.05.2024|25.05.2024|10",
                                        "Heat|Вера|Анна|15.05.2024|20.05.2024|не возвращён|10"}));
    });
    main().findChild<QAction*>(QStringLiteral("historyItem"))->trigger();
    EXPECT_TRUE(seen);
}

// Every command that writes the history takes its rows back with its undo:
// the window shows the loans it showed before the command.
TEST_F(LoanHistoryWindow, UndoTakesBackTheLoansEachCommandWrote)
{
    struct Case
    {
        const char* name;
        std::function<void()> command;
    };
    // Edits row 1 through the edit window. The change comes after the show, so it alters the
    // fields of the opened window, and the button then saves them.
    const auto editAlien = [this](const std::function<void(Tredact&)>& change) {
        openGrid();
        grid().moveTo(1);
        windows->redact->show();
        change(*windows->redact);
        windows->redact->addbtn->click();
    };
    const std::vector<Case> cases = {
        {"give", [this] { give(2, QStringLiteral("Вера")); }},
        {"return",
         [this] {
             openGrid();
             grid().moveTo(1);
             main().returnItemClick();
         }},
        {"return that deletes the disc",
         [this] {
             openGrid();
             grid().moveTo(3);
             // Dune belongs to Вера and is held by the user, so its return asks; Yes deletes the
             // disc. The answer must be ready before the command runs.
             prompter.answer(Answer::Yes); // «Удалить диск из базы данных?»
             main().returnItemClick();
         }},
        {"edit of the holder",
         [&] { editAlien([](Tredact& edit) { edit.whr->setEditText(QStringLiteral("Вера")); }); }},
        {"edit of the return date",
         [&] { editAlien([](Tredact& edit) { edit.date1->setDate(QDate(2024, 6, 30)); }); }},
        {"edit of the title",
         [&] { editAlien([](Tredact& edit) { edit.name1->setText(QStringLiteral("Aliens")); }); }},
    };
    main().MenuEnable(); // as the catalogue's opening does: the steps back are its own
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("delete * from ") + Table);
        // In the first round the history table doesn't exist yet, since loan() creates it further
        // down.
        if (QFile::exists(state.BaseDir + History))
            run(QStringLiteral("delete * from ") + History);
        // Alien is out with Борис until 20.05.2024, which agrees with its open loan below. Heat is
        // at home and its loan is closed; Dune has an open loan to the user.
        insert(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Борис"), QString(),
               QStringLiteral("20.05.2024"));
        insert(QStringLiteral("Heat"), QStringLiteral("Анна"), QStringLiteral("Анна"));
        insert(QStringLiteral("Dune"), QStringLiteral("Вера"), QStringLiteral("Анна"));
        loan("Dune", "Анна", "02.05.2024", "", "");
        loan("Alien", "Вера", "01.02.2024", "10.02.2024", "20.02.2024");
        loan("Alien", "Борис", "01.05.2024", "20.05.2024", "");
        loan("Heat", "Борис", "01.03.2024", "", "05.03.2024");
        // Null asks for the loans of every disc. The window is loaded anew before each reading, so
        // the lines come from the table and not from an earlier load.
        ASSERT_TRUE(window().showLoansOf(std::nullopt));
        const QStringList before = shown();
        ASSERT_EQ(before.size(), 4);

        c.command();
        EXPECT_TRUE(prompter.errorTexts().isEmpty());
        ASSERT_TRUE(window().showLoansOf(std::nullopt));
        // A command that wrote nothing would make the undo check below pass without proving
        // anything.
        EXPECT_NE(shown(), before);

        // Triggering a disabled action does nothing, so a missing undo step is reported here and
        // not as a puzzling difference later.
        ASSERT_TRUE(main().undoItem->isEnabled());
        main().undoItem->trigger();
        EXPECT_TRUE(prompter.errorTexts().isEmpty());
        ASSERT_TRUE(window().showLoansOf(std::nullopt));
        EXPECT_EQ(shown(), before);
    }
}

TEST_F(LoanHistoryWindow, FiltersOrderAndTotals)
{
    insert(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    insert(QStringLiteral("Heat"), QStringLiteral("Анна"), QStringLiteral("Вера"));
    // Today is 15.05.2024. The four loans are a late return, a return with no due date, a return
    // one day early, and a disc still out past its date, 14 days so far.
    loan("Alien", "Борис", "01.02.2024", "10.02.2024", "20.02.2024"); // 19 days, late
    loan("Alien", "Вера", "01.03.2024", "", "05.03.2024");            // 4 days
    loan("Gone", "Борис", "01.04.2024", "05.04.2024", "04.04.2024");  // deleted since
    loan("Heat", "Вера", "01.05.2024", "10.05.2024", "");             // out, overdue
    ASSERT_TRUE(window().showLoansOf(std::nullopt));
    // With no disc chosen there is nothing to limit the list to, so the box is hidden.
    EXPECT_FALSE(window().onlyDisc->isVisibleTo(&window()));
    EXPECT_EQ(shown().size(), 4);
    // "Gone" has a loan but no row in the catalogue, and the window marks its title accordingly.
    EXPECT_EQ(shown().at(2),
              QStringLiteral("Gone (удалён)|Борис|Анна|01.04.2024|05.04.2024|04.04.2024|3"));
    // Two are late: Alien came back on 20.02 instead of 10.02, and Heat was due on 10.05 and is
    // still out.
    EXPECT_EQ(window().totals->text(),
              QStringLiteral("Выдач: 4, с опозданием: 2, самая долгая: 19 дн. — «Alien», Борис"));

    window().notBack->setChecked(true);
    EXPECT_EQ(shown(), QStringList{"Heat|Вера|Анна|01.05.2024|10.05.2024|не возвращён|14"});
    window().notBack->setChecked(false);
    window().lateBack->setChecked(true);
    // This filter takes only discs that came back late. Heat is overdue but not returned, so it is
    // left out although the totals count it as late.
    EXPECT_EQ(shown(), QStringList{"Alien|Борис|Анна|01.02.2024|10.02.2024|20.02.2024|19"});
    window().lateBack->setChecked(false);

    window().who->setCurrentText(QStringLiteral("Вера"));
    EXPECT_EQ(shown().size(), 2);
    window().who->setCurrentIndex(0); // «Все»
    window().period->setChecked(true);
    // The first bound is itself a loan's date: 01.03 counts as inside, as does 01.04, while the
    // loans of 01.02 and 01.05 fall outside. The totals are worked out from these two alone.
    window().from->setDate(QDate(2024, 3, 1));
    window().to->setDate(QDate(2024, 4, 30));
    EXPECT_EQ(shown().size(), 2);
    EXPECT_EQ(window().totals->text(),
              QStringLiteral("Выдач: 2, с опозданием: 0, самая долгая: 4 дн. — «Alien», Вера"));
    window().period->setChecked(false);

    // A click on a column title orders by it; again, the other way.
    window().list->horizontalHeader()->setSortIndicator(6, Qt::DescendingOrder);
    // Days sort as numbers, so 19 comes first. Sorted as text, "4" would stand above "19" and
    // Вера's loan would lead.
    EXPECT_TRUE(shown().first().startsWith(QStringLiteral("Alien|Борис")));
    window().list->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    EXPECT_TRUE(shown().first().contains(QStringLiteral("|Борис|")));
    EXPECT_TRUE(shown().last().contains(QStringLiteral("|Вера|")));
}

TEST_F(LoanHistoryWindow, ExportWritesTheShownLoansAsCsv)
{
    insert(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    loan("Alien", "Борис, мл.", "01.02.2024", "10.02.2024", "20.02.2024");
    loan("Alien", "Вера", "01.03.2024", "", "");
    ASSERT_TRUE(window().showLoansOf(std::nullopt));
    // Only the second loan is still out, so the file must hold the header and a single line.
    window().notBack->setChecked(true);
    const QString file = state.BaseDir + QStringLiteral("loans.csv");
    prompter.saveFile(file);
    window().exportbtn->click();
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")); // as the grid's export, for spreadsheets
    // The three bytes of the mark are skipped before the comparison. From 01.03 to 15.05 is 75
    // days, and the missing due date leaves an empty field between two commas.
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              QStringLiteral("Название CD,Кому,Владелец,Отдан,Вернуть до,Возвращён,Дней\r\n"
                             "Alien,Вера,Анна,01.03.2024,,не возвращён,75\r\n"));

    // Every loan when nothing is ticked; a comma in a name is quoted.
    window().notBack->setChecked(false);
    // The path is scripted again for the second export.
    prompter.saveFile(file);
    prompter.answer(Answer::Yes); // replace the file
    window().exportbtn->click();
    // QFile refuses to open twice, and a fresh opening reads the new contents from the start.
    csv.close();
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(csv.readAll())
                    .contains(QStringLiteral("\r\nAlien,\"Борис, мл.\",Анна,01.02.2024,10.02.2024,"
                                             "20.02.2024,19\r\n")));
}

TEST_F(LoanHistoryWindow, AHistoryThatCannotBeWrittenIsShownAndTheGiveStands)
{
    insert(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    // A directory under the table's name makes the history impossible to create or write, while
    // the catalogue's table is unaffected.
    ASSERT_TRUE(QDir(state.BaseDir).mkdir(History));
    prompter.allowErrors(true);
    give(1, QStringLiteral("Борис"));
    ASSERT_EQ(prompter.errorTexts().size(), 1);
    EXPECT_TRUE(
        prompter.errorTexts().first().startsWith(QStringLiteral("История выдачи не записана")));
    // The failed history costs one message and nothing more: the window closes, and the table and
    // grid both show the new holder.
    EXPECT_FALSE(windows->giver->isVisible());
    EXPECT_EQ(rowsOnDisk().front()[QStringLiteral("WHER")], QStringLiteral("Борис"));
    EXPECT_EQ(records::currentField(grid(), QStringLiteral("WHER")), QStringLiteral("Борис"));
}

TEST_F(LoanHistoryWindow, ADamagedHistoryIsToldOnceAndTheCatalogueOpens)
{
    insert(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Анна"));
    QFile junk(state.BaseDir + History);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(64, 'x'));
    // Closed first so that the bytes are on disk when the program looks at them.
    junk.close();
    main().MenuEnable();
    // The second call meets the same damaged table and must stay silent, hence one message in all.
    main().MenuEnable();
    ASSERT_EQ(prompter.messageTexts().size(), 1);
    EXPECT_TRUE(prompter.messageTexts().first().startsWith(
        QStringLiteral("Историю выдачи нельзя прочесть")));
    EXPECT_TRUE(main().findChild<QAction*>(QStringLiteral("historyItem"))->isEnabled());
    EXPECT_TRUE(main().addItem->isEnabled());
}

TEST_F(LoanHistoryWindow, TheItemsSitInTheDiscMenuAndThePopUp)
{
    QAction* item = main().findChild<QAction*>(QStringLiteral("historyItem"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(menu_letters::caption(item), QStringLiteral("История выдачи..."));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    EXPECT_TRUE(main().discMenu->actions().contains(item));
    QAction* popup = main().findChild<QAction*>(QStringLiteral("N80"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(main().gridMenu->actions().contains(popup));
    // Both entries follow the menu state together, so neither can open the history while the menus
    // are disabled.
    main().MenuDisable();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(popup->isEnabled());
}

} // namespace
} // namespace korvel::test
