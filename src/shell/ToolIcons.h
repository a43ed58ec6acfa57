// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QString>

namespace korvel {

// Korvel's own tool-bar pictures, painted at start: "load", "save", "addcd",
// "delcd", "givecd", "returncd", "showall", "editcd", "search", "opt", "quitcd",
// and "korvel" for the window icon. An unknown name gives an empty icon.
// The window icon "korvel" carries every size of the desktop's icon theme
// (programIconSizes(), the sizes the package installs), the others 16 and 32.
QIcon toolIcon(const QString& name);
QList<int> programIconSizes();

} // namespace korvel
