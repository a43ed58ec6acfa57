#include "prefs/AppearanceApplier.h"

#include "prefs/ColourSchemes.h"
#include "prefs/FontText.h"
#include "prefs/MainWindowLook.h"
#include "store/SettingsKeys.h"
#include "ui/AppState.h"

namespace korvel {

namespace {

// StrToFont starts from the element's own font: whatever the text does not
// carry (the character set) stays as it is.
Font startingFont(const QFont& current, const QColor& colour)
{
    Font font;
    font.assign(current);
    if (colour.isValid())
        font.color = ColorFromQColor(colour);
    return font;
}

} // namespace

void applyStoredFonts(MainWindowAccess& main, const AppState& state)
{
    MainWindowLook look(main);
    if (state.TableFont != settings::UnknownFont) {
        Font font = startingFont(look.tableFont(), {});
        StrToFont(state.TableFont, font);
        look.setTableFont(font);
    }
    if (state.TableTitleFont != settings::UnknownFont) {
        Font font = startingFont(look.titleFont(), look.titleTextColour());
        StrToFont(state.TableTitleFont, font);
        look.setTitleFont(font);
    }
    if (state.StatusBarFont != settings::UnknownFont) {
        Font font = startingFont(look.statusBarFont(), look.statusBarTextColour());
        StrToFont(state.StatusBarFont, font);
        look.setStatusBarFont(font);
    }
}

void ApplyScheme(MainWindowAccess& main, AppState& state, const QString& value)
{
    const ColourScheme* scheme = findColourScheme(value);
    if (!scheme)
        return;
    const std::array<QString, 3> texts = schemeColourTexts(*scheme, state.settings());
    if (scheme->custom) {
        state.ColorTable = texts[0];
        state.ColorTableTitle = texts[1];
        state.ColorStatusBar = texts[2];
    }
    // All three are converted before any is shown, so a bad text leaves the
    // window as it was.
    const ColorValue table = StringToColor(texts[0]);
    const ColorValue title = StringToColor(texts[1]);
    const ColorValue statusBar = StringToColor(texts[2]);
    MainWindowLook(main).setColours(table, title, statusBar);
}

} // namespace korvel
