#pragma once

#include <QIcon>
#include <QString>

namespace korvel {

// Korvel's own tool-bar pictures, painted at start: "load", "save", "addcd",
// "delcd", "givecd", "returncd", "showall", "editcd", "search", "opt", "quitcd",
// and "korvel" for the window icon. An unknown name gives an empty icon.
QIcon toolIcon(const QString& name);

} // namespace korvel
