// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefs/AppearanceApplier.h"

#include "prefs/ColorText.h"
#include "prefs/ColourSchemes.h"
#include "prefs/FontText.h"
#include "prefs/MainWindowLook.h"
#include "store/AppearanceSettings.h"
#include "store/SettingsKeys.h"
#include "store/engine/StoreError.h"
#include "ui/AppState.h"

#include <optional>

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

QString badValue(SettingsKey key, const QString& text, const QString& what)
{
    return QStringLiteral("В файле настроек значение «%1» ключа «%2» не является %3 и не "
                          "применено; %4.")
        .arg(text, QLatin1String(key.name), what.section(u'|', 0, 0), what.section(u'|', 1));
}

// The font of text, or nullopt when the text does not convert: a font half
// applied from a broken text would show neither the stored nor the design font.
std::optional<Font> fontFrom(const QString& text, Font font)
{
    try {
        StrToFont(text, font);
    } catch (const StoreError&) {
        return std::nullopt;
    }
    return font;
}

} // namespace

QStringList applyStoredFonts(MainWindowAccess& main, const AppearanceSettings& stored)
{
    MainWindowLook look(main);
    QStringList problems;
    auto apply = [&](const SettingValue<QString>& key, const QString& text, const Font& start,
                     auto set) {
        if (text == settings::UnknownFont)
            return;
        if (const auto font = fontFrom(text, start))
            set(*font);
        else
            problems << badValue(key, text,
                                 QStringLiteral("описанием шрифта|остаётся шрифт по умолчанию"));
    };
    apply(settings::TableFont, stored.tableFont, startingFont(look.tableFont(), {}),
          [&](const Font& font) { look.setTableFont(font); });
    apply(settings::TableTitleFont, stored.tableTitleFont,
          startingFont(look.titleFont(), look.titleTextColour()),
          [&](const Font& font) { look.setTitleFont(font); });
    apply(settings::StatusBarFont, stored.statusBarFont,
          startingFont(look.statusBarFont(), look.statusBarTextColour()),
          [&](const Font& font) { look.setStatusBarFont(font); });
    return problems;
}

QStringList ApplyScheme(MainWindowAccess& main, AppState& state, const QString& value)
{
    const ColourScheme* scheme = findColourScheme(value);
    if (!scheme)
        return {};
    const std::array<QString, 3> texts = schemeColourTexts(*scheme, state.settings());
    // A text that is no colour gives way to its key's default.
    QStringList problems;
    const SettingValue<QString>* keys[] = {&settings::ColorTable, &settings::ColorTableTitle,
                                           &settings::ColorStatusBar};
    ColorValue colours[3] = {};
    for (int i = 0; i < 3; ++i) {
        try {
            colours[i] = StringToColor(texts[size_t(i)]);
        } catch (const StoreError&) {
            colours[i] = StringToColor(keys[i]->defaultValue);
            problems << badValue(*keys[i], texts[size_t(i)],
                                 QStringLiteral("цветом|применён цвет по умолчанию «%1»")
                                     .arg(keys[i]->defaultValue));
        }
    }
    MainWindowLook(main).setColours(colours[0], colours[1], colours[2]);
    return problems;
}

} // namespace korvel
