// SPDX-License-Identifier: GPL-3.0-or-later
#include <QUrl>

#include "info/Tabout.h"
#include "info/Thotkeys.h"
#include "info/Tupdater.h"
#include "shell/Tmain.h"
#include "shell/Windows.h"
#include "store/BuildSettings.h"
#include "store/UrlOpener.h"

// The main window's handlers for the "?" menu: help, the web site, the update
// check, the hotkeys list and the about box.

namespace korvel {

// Help and the site need no catalogue, so these run whatever is loaded.
void Tmain::helpPageClick()
{
    state_.urls->open(QUrl(build::siteAddress() + QStringLiteral("/reference.htm")));
}

void Tmain::siteClick()
{
    state_.urls->open(QUrl(build::siteAddress()));
}

void Tmain::updatesClick()
{
    setPanelText(0, QStringLiteral("Поиск обновлений Korvel в интернете"));
    windows().updater->exec();
}

void Tmain::checkForUpdates()
{
    const QString shown = panelText(0);
    updatesClick();
    setPanelText(0, shown);
}

void Tmain::hotkeysClick()
{
    setPanelText(0, QStringLiteral("Просмотр Горячих Клавиш"));
    windows().hotkeys->exec();
}

void Tmain::aboutClick()
{
    setPanelText(0, QStringLiteral("Информация о программе"));
    windows().about->exec();
}

} // namespace korvel
