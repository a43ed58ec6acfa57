// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>

#include "prefs/FontText.h"
#include "prefs/PrefsFixture.h"
#include "prefs/ProgramShortcuts.h"
#include "ui/PanelButton.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Drives the options dialog through its own controls on top of a started main window, and checks
// that each choice lands where it should: in the settings file, in the main window, or in the
// dialog when it is shown again. Settings that a test wants to see reflected are written before
// the showing that should read them. Font choices go through the prompter, which must be given its
// answer before the button is clicked and which records in fontStarts the font each request began
// with. Several tests compare the raw settings bytes before and after an action to prove that
// nothing was written.
class OptionsDialog : public PrefsFixture
{
};

// A null result means that none of the four buttons is checked, which is a legitimate state: an
// unrecognised stored scheme leaves them all off.
QRadioButton* checkedScheme(Toptions& options)
{
    for (QRadioButton* button :
         {options.standart_sel, options.korvel_sel, options.velmora_sel, options.custom_sel})
        if (button->isChecked())
            return button;
    return nullptr;
}

} // namespace

TEST_F(OptionsDialog, OpeningLeavesTheSettingsFileByteForByteUnchanged)
{
    // Stored fonts that differ from the stored scheme's, and every key the
    // dialog reads holding a value its controls show differently.
    writeSetting(settings::Color, QStringLiteral("korvel"));
    // The last field holds one flag per style. The second flag is bold, so nynnn is a bold font.
    writeSetting(settings::TableFont, QStringLiteral("255|-13|Arial|0|96|10|nynnn"));
    writeSetting(settings::OnDblClick, QStringLiteral("comment"));
    writeSetting(settings::Mode, QStringLiteral("fullscreen"));
    program.folder.settings().writeSwitch(settings::ConfirmExit, false);
    program.folder.settings().writeSwitch(settings::RememberOnDateOff, false);
    start();
    // Taken after start(), so whatever start-up itself writes is not blamed on the dialog.
    const QByteArray before = settingsBytes();
    const int activations = main().activationCount();

    // The second showing catches writes that depend on state left behind by the first, such as
    // controls that are already filled.
    for (int showing = 0; showing < 2; ++showing) {
        // The closing step has to be arranged first, because optionsClick() runs the dialog and
        // the test regains control only when it has closed.
        whenModal([](QWidget* dialog) { dialog->close(); });
        main().optionsClick();
        EXPECT_EQ(settingsBytes(), before) << "showing " << showing;
    }
    EXPECT_EQ(main().activationCount(), activations);
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_TRUE(options().korvel_sel->isChecked());
    EXPECT_TRUE(options().com->isChecked());
    EXPECT_TRUE(options().full->isChecked());
    EXPECT_FALSE(options().check_exit->isChecked());
    EXPECT_TRUE(options().check_del->isChecked());
    EXPECT_FALSE(options().check_remembers->isChecked());
    EXPECT_TRUE(options().check_notify->isChecked()); // "Notify Overdue" missing: on
    EXPECT_EQ(main().panelText(0), Toptions::statusText());
}

TEST_F(OptionsDialog, ControlsShowTheStoredValuesWithTheirFallbacks)
{
    // Only the exact lower-case texts "edit" and "windowed" select red and wind. Other text falls
    // back to com and full, so "Edit" with a capital shows the comment choice.
    struct Case
    {
        QString dblClick;
        QString mode;
        bool commentShown;
        bool fullShown;
    };
    const Case cases[] = {
        {QStringLiteral("edit"), QStringLiteral("windowed"), false, false},
        {QString(), QStringLiteral("fullscreen"), true, true},
        {QStringLiteral("Edit"), QStringLiteral("Windowed"), true, true},
        {QStringLiteral("comment"), QStringLiteral("maximized"), true, true},
    };
    // The program starts once and the keys are rewritten between showings, so the dialog has to
    // read the settings afresh each time it is shown.
    start();
    for (const Case& c : cases) {
        writeSetting(settings::OnDblClick, c.dblClick);
        writeSetting(settings::Mode, c.mode);
        showOptions();
        EXPECT_EQ(options().com->isChecked(), c.commentShown) << c.dblClick.toStdString();
        // Checked as the opposite of com, so a showing that left both buttons of the pair on, or
        // both off, would fail.
        EXPECT_EQ(options().red->isChecked(), !c.commentShown) << c.dblClick.toStdString();
        EXPECT_EQ(options().full->isChecked(), c.fullShown) << c.mode.toStdString();
        EXPECT_EQ(options().wind->isChecked(), !c.fullShown) << c.mode.toStdString();
        options().close();
        // Filling the controls wrote nothing back.
        EXPECT_EQ(setting(settings::OnDblClick), c.dblClick);
        EXPECT_EQ(setting(settings::Mode), c.mode);
    }
}

TEST_F(OptionsDialog, AnUnknownSchemeSelectsNoSchemeButtonAndTheFontsPageComesFirst)
{
    // Differs from the valid "korvel" only in its capital letter, which shows that scheme names
    // are matched with regard to case.
    writeSetting(settings::Color, QStringLiteral("Korvel"));
    start();
    showOptions();
    EXPECT_EQ(checkedScheme(options()), nullptr);
    // Stops the test here if the count is wrong, since the loop below indexes both the tree items
    // and pages() up to 6.
    ASSERT_EQ(options().oplist->topLevelItemCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(options().oplist->topLevelItem(i)->icon(0).isNull()) << i;
        // Page i belongs to tree item i, and exactly one page may be visible: at first that is
        // page 0.
        EXPECT_EQ(options().pages()[i]->isVisible(), i == 0) << i;
    }
    EXPECT_EQ(options().lfont->title(), QStringLiteral("Настройка шрифтов"));

    // Choosing another page shows it alone, and the next showing keeps it.
    options().oplist->setCurrentItem(options().oplist->topLevelItem(5));
    EXPECT_TRUE(options().lsize->isVisible());
    EXPECT_FALSE(options().lfont->isVisible());
    options().close();
    showOptions();
    EXPECT_TRUE(options().lsize->isVisible());
    options().close();
}

TEST_F(OptionsDialog, EachControlWritesItsKeyAtOnce)
{
    start();
    showOptions();
    Toptions& o = options();
    struct Case
    {
        QAbstractButton* control;
        SettingsKey key;
        QString written;
    };
    // The rows run in order on one open dialog, so each starts from the state the previous ones
    // left. check_notify goes to 0 and straight back to 1, while check_exit returns to 1 five rows
    // after its first click. Reordering the rows changes the expected texts.
    const Case cases[] = {
        {o.check_exit, settings::ConfirmExit, QStringLiteral("0")},
        {o.check_del, settings::ConfirmDelete, QStringLiteral("0")},
        {o.check_remembers, settings::RememberOnDateOff, QStringLiteral("0")},
        {o.check_notify, settings::NotifyOverdue, QStringLiteral("0")},
        {o.check_notify, settings::NotifyOverdue, QStringLiteral("1")},
        {o.check_exit, settings::ConfirmExit, QStringLiteral("1")},
        {o.com, settings::OnDblClick, QStringLiteral("comment")},
        {o.red, settings::OnDblClick, QStringLiteral("edit")},
        {o.full, settings::Mode, QStringLiteral("fullscreen")},
        {o.wind, settings::Mode, QStringLiteral("windowed")},
    };
    for (const Case& c : cases) {
        c.control->click();
        // Read while the dialog is still open, so a control that saved its value only on closing
        // would fail.
        EXPECT_EQ(setting(c.key), c.written) << c.control->objectName().toStdString();
    }
    o.close();
}

TEST_F(OptionsDialog, TheDoubleClickChoiceChangesTheGridAndThePopupAtOnce)
{
    start();
    showOptions();
    // A precondition: if the grid did not start in the editing state, the click on com would prove
    // no change.
    ASSERT_TRUE(main().doubleClickEdits());
    options().com->click();
    EXPECT_FALSE(main().doubleClickEdits());
    // The popup's default item must follow the same choice as the grid, so both are checked after
    // each click.
    EXPECT_EQ(main().gridMenu->defaultAction(), main().commentPopupItem);
    options().red->click();
    EXPECT_TRUE(main().doubleClickEdits());
    EXPECT_EQ(main().gridMenu->defaultAction(), main().editPopupItem);
    options().close();
}

TEST_F(OptionsDialog, TheThreeFontButtonsShareOneDialogThatRemembersItsLastFont)
{
    start();
    showOptions();
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(12);
    chosen.setBold(true);
    prompter.font(chosen);
    options().edit2btn->click();

    // The first opening starts from Verdana, height 15 pixels, no styles.
    ASSERT_EQ(prompter.fontStarts.size(), 1u);
    EXPECT_EQ(prompter.fontStarts[0].family(), QStringLiteral("Verdana"));
    EXPECT_EQ(prompter.fontStarts[0].pixelSize(), 15);
    EXPECT_FALSE(prompter.fontStarts[0].bold());

    const QString tableFont = setting(settings::TableFont);
    // The height comes from the point size: 12 points at 96 dots per inch is 12 * 96 / 72 = 16
    // pixels, stored as -16. The y in second place is the bold flag.
    EXPECT_EQ(tableFont, QStringLiteral("-16777208|-16|DejaVu Sans|0|96|12|nynnn"));
    EXPECT_EQ(main().grid->catalogue()->cellFont(3).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(main().grid->catalogue()->cellFont(0).bold());

    // The status bar button opens with the table font just chosen.
    QFont second(QStringLiteral("DejaVu Serif"));
    second.setPointSize(9);
    second.setItalic(true);
    prompter.font(second);
    options().editbtn3->click();
    // Each opening adds one entry, so the size both counts the dialogs opened so far and guards
    // the index used next.
    ASSERT_EQ(prompter.fontStarts.size(), 2u);
    EXPECT_EQ(prompter.fontStarts[1].family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(prompter.fontStarts[1].bold());
    // Here 9 * 96 / 72 = 12 gives -12, and the y has moved to third place, the italic flag.
    EXPECT_EQ(setting(settings::StatusBarFont),
              QStringLiteral("-16777208|-12|DejaVu Serif|0|96|9|nnynn"));
    EXPECT_EQ(main().panelBar->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(main().panel(0)->font().family(), QStringLiteral("DejaVu Serif"));

    // Cancelling the title font dialog changes nothing, and it still offers
    // the last confirmed font.
    const QByteArray before = settingsBytes();
    const QFont titleBefore = main().grid->catalogue()->titleFont();
    // An empty optional is the answer for a cancelled dialog.
    prompter.font(std::nullopt);
    options().editbtn->click();
    // The request is recorded even though it is cancelled, so the count still rises.
    ASSERT_EQ(prompter.fontStarts.size(), 3u);
    EXPECT_EQ(prompter.fontStarts[2].family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(main().grid->catalogue()->titleFont(), titleBefore);
    EXPECT_EQ(setting(settings::TableTitleFont), QStringLiteral("<none>"));

    prompter.font(chosen);
    options().editbtn->click();
    // The same font confirmed through another button gives the identical text, so the stored form
    // does not depend on which button was used.
    EXPECT_EQ(setting(settings::TableTitleFont), tableFont);
    EXPECT_EQ(main().grid->catalogue()->titleFont().family(), QStringLiteral("DejaVu Sans"));
    options().close();
}

// Qt's own font dialog, opened on the font it is given and confirmed as it
// comes up: what a user gets by opening the dialog and pressing OK.
class ConfirmingFontDialog : public StartRecordingPrompter
{
public:
    // The font is both input and output: it arrives as the starting font and leaves as whatever
    // the dialog made of it. The dialog is never shown. Setting and reading its current font is
    // enough to expose a style that does not survive the trip, and returning true counts as OK.
    bool chooseFont(QFont& font) override
    {
        fontStarts.push_back(font);
        QFontDialog dialog;
        // Keeps to Qt's own widgets, so the answer does not depend on a platform's font dialog. It
        // is set before the font so that those widgets receive it.
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        dialog.setCurrentFont(font);
        font = dialog.currentFont();
        return true;
    }
};

TEST_F(OptionsDialog, AChosenStyleComesBackWhenTheFontDialogReopens)
{
    struct Case
    {
        QString family;
        QString style;
    };
    const Case cases[] = {
        {"DejaVu Serif", "Bold Italic"}, {"DejaVu Sans", "Bold Oblique"},
        {"DejaVu Sans", "Book"},         {"DejaVu Serif", "Bold"},
        {"DejaVu Sans", "Oblique"},      {"DejaVu Serif", "Italic"},
        {"DejaVu Sans Mono", "Book"},    {"DejaVu Sans Mono", "Bold Oblique"},
    };
    // The loop skips styles that are not installed. Without this check, a machine with none of the
    // fonts would pass without testing anything.
    ASSERT_TRUE(QFontDatabase::styles("DejaVu Serif").contains("Bold Italic"));
    start();
    showOptions();
    ConfirmingFontDialog dialog;
    for (const Case& c : cases) {
        if (!QFontDatabase::styles(c.family).contains(c.style))
            continue; // not installed here
        SCOPED_TRACE((c.family + " " + c.style).toStdString());
        const QFont picked = QFontDatabase::font(c.family, c.style, 12);
        prompter.font(picked);
        options().edit2btn->click();
        // The text from the first choice is the reference that the reopened dialog must reproduce
        // exactly.
        const QString stored = setting(settings::TableFont);

        // Reopened and confirmed as it comes up: the same style, the same text.
        program.state.prompter = &dialog;
        options().edit2btn->click();
        // Put back before the next round, whose picked font is queued on the fixture's prompter.
        // It also keeps the state from pointing at the local dialog object after the test ends.
        program.state.prompter = &prompter;
        ASSERT_FALSE(dialog.fontStarts.empty());
        // The last recorded start is the font rebuilt from the stored choice, so a style lost on
        // the way shows up here, before Qt's dialog has touched it.
        EXPECT_EQ(QFontDatabase::styleString(dialog.fontStarts.back()).toStdString(),
                  c.style.toStdString());
        EXPECT_EQ(setting(settings::TableFont).toStdString(), stored.toStdString());
        EXPECT_EQ(main().grid->catalogue()->cellFont(0).bold(), picked.bold());
        EXPECT_EQ(main().grid->catalogue()->cellFont(0).italic(), picked.italic());
    }
    options().close();
}

TEST_F(OptionsDialog, ResettingTheColumnWidthsGivesTheDesignProportionsWithoutWriting)
{
    start();
    main().grid->setFixedWidth(917);
    // Equal narrow widths, unlike the expected ones in every column, so the reset has to change
    // all eight.
    main().grid->setColumnWidths({10, 10, 10, 10, 10, 10, 10, 10});
    showOptions();
    const QByteArray before = settingsBytes();
    options().colrst->click();
    // The expected widths depend on the grid being fixed at 917 pixels: they add up to 887, which
    // is 30 less.
    const std::array<int, 8> expected{30, 231, 91, 91, 122, 122, 100, 100};
    EXPECT_EQ(main().grid->columnWidths(), expected);
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_FALSE(options().colrst->isLit());
    options().close();
}

TEST_F(OptionsDialog, ShortcutBoxesCreateRemoveAndReflectTheEntries)
{
    start();
    // Taken from the dialog itself, so the test and the check boxes look at the same folders and
    // file names.
    const ProgramShortcuts links = options().shortcuts();
    // An entry left on the desktop earlier shows its box checked.
    links.place(ShortcutPlace::Desktop);
    showOptions();
    EXPECT_TRUE(options().ondesktop->isChecked());
    EXPECT_FALSE(options().inmenu->isChecked());

    // The box was unchecked, so this click creates the entry. The click on ondesktop further down
    // starts from a checked box and removes one.
    options().inmenu->click();
    const QString menuEntry = links.path(ShortcutPlace::ApplicationsMenu);
    ASSERT_TRUE(QFileInfo::exists(menuEntry));
    QFile file(menuEntry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"") + QCoreApplication::applicationFilePath() +
                               QLatin1Char('"')));
    EXPECT_TRUE(lines.contains(QStringLiteral("Path=") + QCoreApplication::applicationDirPath()));
    // The entry shows the main window's icon, kept as a file.
    const QString iconFile = home.filePath(QStringLiteral("icons/korvel.png"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Icon=") + iconFile));
    EXPECT_FALSE(QImage(iconFile).isNull());

    options().ondesktop->click();
    EXPECT_FALSE(links.exists(ShortcutPlace::Desktop));
    options().close();

    // Removed by the user meanwhile: the next showing shows it unchecked.
    QFile::remove(menuEntry);
    // The boxes have to be filled from the files present at each showing. A state remembered from
    // the last click would still show inmenu checked.
    showOptions();
    EXPECT_FALSE(options().ondesktop->isChecked());
    EXPECT_FALSE(options().inmenu->isChecked());
    options().close();
    EXPECT_TRUE(prompter.asked().empty());
}

TEST_F(OptionsDialog, MovingOverTheFrameShowsTheDialogsHintInTheMainWindow)
{
    start();
    showOptions();
    // Replaces the panel's text first, so finding the hint there afterwards can only come from the
    // mouse move.
    main().setPanelText(0, QStringLiteral("something else"));
    options().closebtn->setLit(true);
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent() delivers the event before it returns, so the effects can be checked at once
    // without running an event loop.
    QCoreApplication::sendEvent(options().frame(), &move);
    EXPECT_EQ(main().panelText(0), Toptions::statusText());
    EXPECT_FALSE(options().closebtn->isLit());
    options().close();
}
