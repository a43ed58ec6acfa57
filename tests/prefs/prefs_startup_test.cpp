// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QHeaderView>
#include <QStatusBar>

#include "ui/PanelButton.h"

#include "prefs/PrefsFixture.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Checks that stored fonts and colours reach the grid, its titles and the status bar at start-up,
// and that unreadable ones are reported without keeping the catalogue from opening. The settings
// must be in place before start(), since the tests look at what start-up made of them. Results are
// read back from the fonts, palettes and model of the live windows. Two of the tests build further
// program runs of their own, each with its own prompter, to keep one run's messages and settings
// apart from another's.
class StoredLook : public PrefsFixture
{
};

} // namespace

TEST_F(StoredLook, StoredFontsAndCustomColoursAreAppliedAtStartUp)
{
    // The first field is the text colour as a decimal number with red in the lowest byte, so 255
    // becomes QColor(255, 0, 0).
    writeSetting(settings::TableFont, QStringLiteral("255|-13|DejaVu Serif|0|96|10|nnynn"));
    writeSetting(settings::TableTitleFont, QStringLiteral("16777215|-9|DejaVu Sans|0|96|7|nynnn"));
    writeSetting(settings::StatusBarFont,
                 QStringLiteral("8388608|-12|DejaVu Sans Mono|0|96|9|nnnnn"));
    writeSetting(settings::Color, QStringLiteral("custom"));
    writeSetting(settings::ColorTable, QStringLiteral("clWhite"));
    // Hexadecimal in the order blue, green, red: D2, D0, C8 is 210, 208, 200, which the header
    // palette shows as QColor(200, 208, 210).
    writeSetting(settings::ColorTableTitle, QStringLiteral("$00D2D0C8"));
    // Written in lower case on purpose for the check: colour names are recognised whatever their
    // case, unlike scheme names.
    writeSetting(settings::ColorStatusBar, QStringLiteral("clnavy"));
    start();

    CatalogueModel* model = main().grid->catalogue();
    for (int column = 0; column < CatalogueModel::ColumnCount; ++column)
        EXPECT_EQ(model->cellFont(column).family(), QStringLiteral("DejaVu Serif")) << column;
    EXPECT_TRUE(model->cellFont(1).italic());
    EXPECT_EQ(model->data(model->index(0, 1), Qt::ForegroundRole).value<QColor>(),
              QColor(255, 0, 0));
    EXPECT_EQ(model->titleFont().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(model->titleFont().bold());
    EXPECT_EQ(main().panelBar->font().family(), QStringLiteral("DejaVu Sans Mono"));
    // The text colour comes from the font text, not from the colour key: 8388608 is 0x800000, so
    // only blue is set, to 128. It happens to equal the clnavy background, which is checked
    // separately below.
    EXPECT_EQ(main().panelBar->palette().color(QPalette::WindowText), QColor(0, 0, 128));

    EXPECT_EQ(main().grid->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(main().grid->horizontalHeader()->palette().color(QPalette::Button),
              QColor(200, 208, 210));
    EXPECT_EQ(main().panelBar->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(StoredLook, ABadStoredFontOrColourTextIsToldByItsKeyAndTheCatalogueOpens)
{
    struct Case
    {
        SettingsKey key;
        QString text;
    };
    const Case cases[] = {
        // The text ends after the name: the pitch field is missing.
        {settings::TableFont, QStringLiteral("8388608|-11|Verdana")},
        {settings::StatusBarFont, QStringLiteral("navy|-11|Verdana|0|96|8|nnnnn")},
        {settings::ColorTable, QStringLiteral("light grey")},
    };
    for (const Case& c : cases) {
        // A fresh program for each case, so a message or setting from one bad text cannot be
        // counted in the next.
        ProgramFixture run;
        StartRecordingPrompter answers;
        // Must be installed before start(), because the message being tested is given during
        // start-up.
        run.state.prompter = &answers;
        std::vector<DiscRow> rows(1);
        // One known row, so that a row count of 1 later proves the catalogue really opened.
        rows[0].nam = QStringLiteral("Alpha");
        run.folder.createCatalogue(QStringLiteral("discs.dbf"), rows);
        run.folder.useCatalogue(QStringLiteral("discs.dbf"));
        // Selects the custom scheme, under which the bad ColorTable text comes into play.
        run.folder.settings().writeText(settings::Color, QStringLiteral("custom"));
        run.folder.settings().writeText(c.key, c.text);

        run.start();

        EXPECT_FALSE(run.ended()) << c.text.toStdString();
        // Exactly one message is expected for one bad key. The assertion also protects the access
        // to the first message below.
        ASSERT_EQ(answers.messageTexts().size(), 1) << c.text.toStdString();
        const QString told = answers.messageTexts()[0];
        EXPECT_TRUE(told.contains(QStringLiteral("«%1»").arg(QLatin1String(c.key.name))))
            << told.toStdString();
        EXPECT_TRUE(told.contains(c.text)) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("Error 32"))) << told.toStdString();
        EXPECT_EQ(run.main().mainQuery().rowCount(), 1);
        // The bad text must not cost the user the chosen catalogue: its key still names the same
        // file.
        EXPECT_EQ(run.folder.settings().readText(settings::BaseFile, QStringLiteral("<none>")),
                  QStringLiteral("discs.dbf"));
    }
}

TEST_F(StoredLook, AStatusBarFontChosenInTheDialogIsShownAfterARestart)
{
    start();
    showOptions();
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSize(10);
    chosen.setUnderline(true);
    prompter.font(chosen);
    options().editbtn3->click();
    options().close();

    // The next run of the program, on the same settings file.
    ProgramFixture next;
    StartRecordingPrompter nextPrompter;
    next.state.prompter = &nextPrompter;
    // QFile::copy() refuses to overwrite an existing file, so the new run's own settings file has
    // to go first.
    QFile::remove(next.folder.settingsPath());
    ASSERT_TRUE(QFile::copy(program.folder.settingsPath(), next.folder.settingsPath()));
    next.start();
    ASSERT_FALSE(next.ended());
    const QFont shown = next.main().panelBar->font();
    EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(shown.underline());
    // The first program is still running, so its status bar serves as the reference for the size
    // the second one restored.
    EXPECT_EQ(shown.pixelSize(), main().panelBar->font().pixelSize());
}
