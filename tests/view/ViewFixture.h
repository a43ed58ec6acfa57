// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "shell/Tmain.h"
#include "store/engine/ShortDate.h"
#include "support/ProgramFixture.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

// Starts the whole program on a fixed catalogue of six discs for each view test and gives short
// access to the main window's query and grid model. SetUp() fixes the date format, writes the
// catalogue, names it in the settings and scripts the prompter before it calls start(), which
// needs them all in place. The PrintTo overloads make gtest print strings as readable text; they
// stand in Qt's namespace because gtest finds them through the namespace of the argument.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace korvel::test {

// Six discs in file order; today is 15 May 2024 (FakeClock), the user is "Я".
inline std::vector<DiscRow> viewDiscs()
{
    // Against today's 15 May the return dates fall before it (10 and 14), on it (15) and after it
    // (20), and two discs have none. The apostrophe in O'Hara, the empty genre, the empty place
    // and the lower-case "мастер" are edge cases too.
    auto s = [](const char* text) { return QString::fromUtf8(text); };
    return {
        {s("Мафия"),
         s("Игры"),
         s("RPG"),
         s("Анна"),
         s("Борис"),
         {2024, 5, 1},
         {2024, 5, 14},
         s("про мафию")},
        {s("Doom"), s("Игры"), s("Шутер"), s("Я"), s("Я"), {2024, 5, 2}, {}, {}},
        {s("Word"), s("Софт"), s("Офис"), s("O'Hara"), s("Я"), {2024, 5, 1}, {2024, 5, 15}, {}},
        {s("Матрица"), s("Видео"), s(""), s("Борис"), s("Анна"), {2024, 5, 3}, {2024, 5, 20}, {}},
        {s("Марс"), s("Музыка"), s("Рок"), s("Борис"), s(""), {2024, 5, 1}, {}, {}},
        {s("мастер"), s("Аудио CD"), s("Рок"), s("Я"), s("Анна"), {2024, 5, 2}, {2024, 5, 10}, {}},
    };
}

class ViewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), viewDiscs());
        program.folder.useCatalogue(QStringLiteral("discs.dbf"), owner());
        program.prompter.answer(Answer::No); // the overdue reminder at start
        program.start();
        // A fatal failure in SetUp() makes gtest skip the test body, so tests can count on six
        // loaded rows.
        ASSERT_TRUE(program.prompter.scriptUsed());
        ASSERT_FALSE(program.ended());
        ASSERT_TRUE(program.state.loaded());
        ASSERT_EQ(main().mainQuery().rowCount(), 6);
    }
    // Runs even when SetUp() stopped at an assertion.
    void TearDown() override { ShortDate::setFormatForTesting(QString()); }

    // Read in SetUp(), so a subclass can override it to start as another user; an empty string
    // writes no Owner key.
    virtual QString owner() const { return QStringLiteral("Я"); }

    Tmain& main() { return program.main(); }
    CatalogueModel& model() { return *main().grid->catalogue(); }

    // The titles of the discs the grid shows, top to bottom.
    QStringList shownTitles()
    {
        QStringList titles;
        // Column 1 holds the title; column 0 is the row number.
        for (int row = 0; row < model().rowCount(); ++row)
            titles << model().index(row, 1).data().toString();
        return titles;
    }
    QStringList headerTitles()
    {
        QStringList titles;
        for (int column = 0; column < 8; ++column)
            titles << model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        return titles;
    }
    // The grid's current row, 1-based, as the main data set sees it.
    int currentRow() { return main().mainQuery().position(); }
    QString currentTitle() { return main().mainQuery().field(QStringLiteral("NAM")); }

    ProgramFixture program;
};

} // namespace korvel::test
