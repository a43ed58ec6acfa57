// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;

namespace korvel::menu_letters {

// Menus and their items carry an accelerator letter: Qt keeps it as an "&"
// before the letter inside the item's text (and a literal "&" as "&&"). The
// user never reads that mark; it is drawn as an underline. Every place that
// reads a caption back reads it through these, never through text() or
// title() directly.

// The text as the user reads it: the mark taken out, "&&" read as "&".
QString shown(const QString& marked);
QString caption(const QAction* action);
QString caption(const QMenu* menu);

// A caption put into a marked text unchanged: each "&" shows as itself.
QString literal(const QString& caption);

// The accelerator letter of a marked text in upper case, null when there is none.
QChar letter(const QString& marked);

// Gives each item of the menu (sub-menus too, each on its own) a letter of its
// caption that no item above it in the same menu has: a Russian letter that
// starts a word, else any Russian letter, else (a caption with none, such as
// "?") its first character. Run again after a caption changes.
void mark(QMenu* menu);
// The same for the top-level menus and items of a menu bar, and their menus.
void mark(QMenuBar* bar);

} // namespace korvel::menu_letters
