// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/Tmain.h"

#include <QMenu>

#include "prefs/AppearanceApplier.h"
#include "prefs/Toptions.h"
#include "prefs/Ttheme_crt.h"
#include "shell/Windows.h"
#include "store/Prompter.h"

// The main window's handlers for the options dialog and the stored fonts and colours.

namespace korvel {

void Tmain::optionsClick()
{
    if (Toptions* options = windows().options.get())
        options->exec();
}

void Tmain::editColourScheme()
{
    if (Ttheme_crt* editor = windows().themeCrt.get())
        editor->exec();
}

void Tmain::applyFontsAndColours(const AppearanceSettings& look)
{
    // Each bad value is told once per run, not at every re-application.
    const QStringList problems =
        applyStoredFonts(*this, look) + ApplyScheme(*this, state(), look.colorScheme);
    for (const QString& problem : problems) {
        if (reportedLook_.contains(problem))
            continue;
        reportedLook_.insert(problem);
        if (state().prompter)
            state().prompter->message(QStringLiteral("Настройки"), problem, MessageIcon::Warning,
                                      MessageButtons::Ok);
    }
}

void Tmain::setDoubleClickAction(const QString& action)
{
    if (action == QLatin1String("edit")) {
        dblClickEdits_ = true;
        gridMenu->setDefaultAction(editPopupItem);
    } else if (action == QLatin1String("comment")) {
        dblClickEdits_ = false;
        gridMenu->setDefaultAction(commentPopupItem);
    }
}

} // namespace korvel
