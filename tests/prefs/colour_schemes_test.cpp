// SPDX-License-Identifier: GPL-3.0-or-later
#include <QHeaderView>
#include <QRadioButton>
#include <QStatusBar>

#include "prefs/ColorText.h"
#include "prefs/PrefsFixture.h"
#include "ui/PanelButton.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Drives the scheme buttons of the options dialog and the buttons of the custom colour editor,
// then compares the stored settings with what the main window really shows. Tests that need stored
// settings write them before start(), so that the program comes up with them. A click on a scheme
// stores its name, and its fonts if it has them, and activates the main window again, which
// repaints grid, header and status bar. The helpers below read the colours back from the live
// widgets, so a setting that is stored but not applied is noticed.
class ColourSchemes : public PrefsFixture
{
protected:
    QColor tableColour() { return main().grid->palette().color(QPalette::Base); }
    QColor titleColour()
    {
        return main().grid->horizontalHeader()->palette().color(QPalette::Button);
    }
    QColor statusColour() { return main().panelBar->palette().color(QPalette::Window); }
    QColor titleTextColour()
    {
        return main().grid->horizontalHeader()->palette().color(QPalette::ButtonText);
    }
    QColor cellTextColour()
    {
        // Row 0, column 1 stands for the cells; the colour comes from the model's foreground role,
        // not from the grid's palette.
        const QModelIndex cell = main().grid->model()->index(0, 1);
        return main().grid->model()->data(cell, Qt::ForegroundRole).value<QColor>();
    }
    QColor paletteColour(QPalette::ColorRole role)
    {
        // The application palette gives the expected colour wherever a scheme sets none of its
        // own.
        return QGuiApplication::palette().color(QPalette::Active, role);
    }
};

// Red, underlined Arial differs from the Verdana fonts that the schemes store, so an overwritten
// font would show.
const QString StatusFontBefore = QStringLiteral("255|-13|Arial|0|96|10|nnnyn");

} // namespace

TEST_F(ColourSchemes, VelmoraWritesItsColourAndFontsReappliesAndKeepsTheCurrentRecord)
{
    writeSetting(settings::StatusBarFont, StatusFontBefore);
    writeSetting(settings::Mode, QStringLiteral("fullscreen"));
    start();
    ASSERT_TRUE(main().isMaximized());
    // Record 2 is chosen because a query that was reopened and left at its start would stand at 1.
    main().mainQuery().moveTo(2);
    showOptions();
    // The window mode chosen in the dialog takes effect at the re-run activation.
    options().wind->click();
    // Read after the window mode click, so that the difference below counts only what the scheme
    // click causes.
    const int activations = main().activationCount();

    options().velmora_sel->click();

    EXPECT_EQ(setting(settings::Color), QStringLiteral("velmora"));
    // Black, 8 points at 96 pixels per inch: 8 * 96 / 72 is 10.67, rounded to a height of 11
    // pixels.
    EXPECT_EQ(setting(settings::TableFont), QStringLiteral("0|-11|Verdana|0|96|8|nnnnn"));
    EXPECT_EQ(setting(settings::TableTitleFont), QStringLiteral("0|-9|Verdana|0|96|7|nyynn"));
    // This scheme stores no status bar font, so the text written before start() must come through
    // unchanged.
    EXPECT_EQ(setting(settings::StatusBarFont), StatusFontBefore);
    // One click must activate the window exactly once, although it changes a colour and two fonts.
    EXPECT_EQ(main().activationCount(), activations + 1);
    EXPECT_FALSE(main().isMaximized());

    EXPECT_EQ(tableColour(), QColor(255, 204, 116));
    EXPECT_EQ(titleColour(), QColor(255, 184, 88));
    EXPECT_EQ(statusColour(), QColor(255, 184, 88));
    const QFont cells = main().grid->catalogue()->cellFont(1);
    EXPECT_EQ(cells.family(), QStringLiteral("Verdana"));
    EXPECT_EQ(cells.pixelSize(), 11);
    EXPECT_EQ(cellTextColour(), QColor(Qt::black));
    const QFont titles = main().grid->catalogue()->titleFont();
    EXPECT_TRUE(titles.bold());
    EXPECT_TRUE(titles.italic());
    EXPECT_EQ(titleTextColour(), QColor(Qt::black));
    // The status bar keeps the font stored before.
    EXPECT_EQ(main().panelBar->font().family(), QStringLiteral("Arial"));

    EXPECT_EQ(main().mainQuery().position(), 2);
    options().close();
}

TEST_F(ColourSchemes, KorvelGivesWhiteTitlesOnGreyAndANavyStatusBarFont)
{
    start();
    showOptions();
    options().korvel_sel->click();
    EXPECT_EQ(setting(settings::Color), QStringLiteral("korvel"));
    // 16777215 is 0xFFFFFF, white; the y letters turn on bold and italic.
    EXPECT_EQ(setting(settings::TableTitleFont),
              QStringLiteral("16777215|-9|Verdana|0|96|7|nyynn"));
    // 8388608 is 0x800000. The high byte is blue, so this is navy, the QColor(0, 0, 128) expected
    // of the panel text below.
    EXPECT_EQ(setting(settings::StatusBarFont), QStringLiteral("8388608|-9|Verdana|0|96|7|nnnnn"));
    EXPECT_EQ(tableColour(), QColor(200, 208, 210));
    EXPECT_EQ(titleColour(), QColor(149, 162, 168));
    EXPECT_EQ(statusColour(), QColor(149, 162, 168));
    EXPECT_EQ(titleTextColour(), QColor(Qt::white));
    EXPECT_EQ(main().panelBar->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(cellTextColour(), QColor(0, 0, 128));
    EXPECT_EQ(main().mainQuery().position(), 1);
    EXPECT_EQ(main().panelText(0), Toptions::statusText());

    // Back to the standard scheme: the style's own window and button colours.
    options().standart_sel->click();
    // The scheme before left white titles, so this second switch also proves that the title font
    // is replaced and not just the backgrounds.
    EXPECT_EQ(setting(settings::Color), QStringLiteral("standart"));
    EXPECT_EQ(tableColour(), paletteColour(QPalette::Base));
    EXPECT_EQ(titleColour(), paletteColour(QPalette::Button));
    // The status bar takes the button colour here, not the palette's window colour, although it is
    // read through the Window role.
    EXPECT_EQ(statusColour(), paletteColour(QPalette::Button));
    EXPECT_EQ(titleTextColour(), QColor(Qt::black));
    options().close();
}

TEST_F(ColourSchemes, TheCustomSchemeWithoutColourKeysShowsTheStandardColoursAndWritesNone)
{
    // A table font is stored first to show that choosing the custom scheme leaves existing fonts
    // alone.
    writeSetting(settings::TableFont, StatusFontBefore);
    start();
    showOptions();
    options().custom_sel->click();
    EXPECT_EQ(setting(settings::Color), QStringLiteral("custom"));
    EXPECT_EQ(setting(settings::TableFont), StatusFontBefore);
    // setting() returns its placeholder for a missing key, so this proves that the defaults were
    // applied without being stored.
    for (const SettingsKey key :
         {settings::ColorTable, settings::ColorTableTitle, settings::ColorStatusBar})
        EXPECT_EQ(setting(key), QStringLiteral("<none>")) << key.name;
    EXPECT_EQ(tableColour(), paletteColour(QPalette::Base));
    EXPECT_EQ(titleColour(), paletteColour(QPalette::Button));
    EXPECT_EQ(statusColour(), paletteColour(QPalette::Button));
    options().close();
}

TEST_F(ColourSchemes, ABadCustomColourIsToldInRussianByItsKeyAndItsDefaultApplies)
{
    // The bad text is stored while another scheme is active, and the single message expected below
    // covers both the start and the click.
    writeSetting(settings::ColorTableTitle, QStringLiteral("clNoSuchColour"));
    start();
    showOptions();
    const int activations = main().activationCount();
    options().custom_sel->click();
    EXPECT_TRUE(prompter.errorTexts().isEmpty()) << prompter.errorTexts().join("|").toStdString();
    const QStringList messages = prompter.messageTexts();
    ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("«Color Table Title»")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("clNoSuchColour")));
    // The English conversion error contains "valid", so its absence shows that the raw error text
    // is not passed on to the user.
    EXPECT_FALSE(messages[0].contains(QStringLiteral("valid")));
    EXPECT_EQ(setting(settings::Color), QStringLiteral("custom"));
    // The bad colour must not stop the switch: the scheme is stored and the window still activated
    // once.
    EXPECT_EQ(main().activationCount(), activations + 1);
    EXPECT_EQ(titleColour(), paletteColour(QPalette::Button)); // clBtnFace, the key's default
    EXPECT_FALSE(program.ended());
    options().close();
}

TEST_F(ColourSchemes, TheEditorWritesColourTextsAndShowsThemAtOnce)
{
    start();
    showOptions();
    ASSERT_TRUE(options().standart_sel->isChecked());

    // "Изменить" beside "Пользовательская" switches to the custom scheme first.
    whenModal([](QWidget* dialog) { dialog->close(); });
    // The closing handler has to be in place before this click, because the click brings up the
    // modal editor.
    options().coledit->click();
    EXPECT_TRUE(options().custom_sel->isChecked());
    EXPECT_EQ(setting(settings::Color), QStringLiteral("custom"));

    Ttheme_crt& e = editor();
    // The answer is set before the click, since the prompter hands it out while the click is being
    // handled.
    prompter.color(QColor(Qt::white));
    e.edit2btn->click();
    EXPECT_EQ(setting(settings::ColorTable), QStringLiteral("clWhite"));
    EXPECT_EQ(tableColour(), QColor(Qt::white));

    prompter.color(QColor(200, 208, 210)); // 13816008
    e.editbtn->click();
    // 200, 208, 210 is C8, D0, D2 in hex, stored with blue first; no name exists for it, unlike
    // white and navy.
    EXPECT_EQ(setting(settings::ColorTableTitle), QStringLiteral("$00D2D0C8"));
    EXPECT_EQ(titleColour(), QColor(200, 208, 210));

    prompter.color(QColor(0, 0, 128));
    e.edit3btn->click();
    EXPECT_EQ(setting(settings::ColorStatusBar), QStringLiteral("clNavy"));
    EXPECT_EQ(statusColour(), QColor(0, 0, 128));

    // One dialog: it started black and then offered the last confirmed colour.
    ASSERT_EQ(prompter.colorStarts.size(), 3u);
    EXPECT_EQ(prompter.colorStarts[0], QColor(Qt::black));
    EXPECT_EQ(prompter.colorStarts[1], QColor(Qt::white));
    // The status bar button starts from the title colour confirmed just before, not from the
    // status bar's own colour.
    EXPECT_EQ(prompter.colorStarts[2], QColor(200, 208, 210));

    options().close();
}

TEST_F(ColourSchemes, CancellingTheColourDialogChangesNothingTheFirstTimeToo)
{
    writeSetting(settings::Color, QStringLiteral("custom"));
    start();
    // Taken after start(), so that whatever startup stores is already included; comparing the
    // whole file also catches keys this test does not name.
    const QByteArray before = settingsBytes();
    const QColor table = tableColour();
    const QColor status = statusColour();
    // An empty optional makes the prompter answer as if the user had cancelled.
    prompter.color(std::nullopt);
    editor().edit2btn->click();
    prompter.color(std::nullopt);
    editor().edit3btn->click();
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(tableColour(), table);
    EXPECT_EQ(statusColour(), status);
    // The second dialog also opens black, so the cancelled first one left no colour behind.
    EXPECT_EQ(prompter.colorStarts.back(), QColor(Qt::black));
}
