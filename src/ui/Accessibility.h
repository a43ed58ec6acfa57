// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace korvel {

// Makes Korvel's own drawn controls visible to screen readers and other
// assistive technology (AT-SPI on the Linux desktop):
//  - a PanelButton is a push button named by its caption, enabled or disabled
//    as the panel is, whose press action runs the panel's click;
//  - the hidden keyboard buttons of the add and edit dialogs carry the caption
//    of the panel they sit in, so Tab announces "Добавить" rather than nothing;
//  - the about box's scrolling credits read out their lines, and its pictures
//    are buttons named by their hints;
//  - a combo box, a text field or a date field that the program did not name is
//    named by its label or its group box's title (Qt on Linux would name a
//    combo box by its value), and a panel that holds a hidden keyboard button
//    is not heard a second time beside it;
//  - a menu item's press runs its command after the call has been answered,
//    so a command that opens a modal dialog does not hold the screen reader.
// Everything else (windows named by their titles, labels, edits, the grid's
// titles and cells, the status bar's labels, message boxes) Qt reports itself.
//
// Call once, after the QApplication exists: Qt installs its own factory for its
// widgets while the application starts, and the factory installed last is asked
// first. Later calls do nothing.
void installAccessibility();

// Names every input of window that has no name by its label, as a reader will
// ask for it (a dialog does this each time it is shown, so a field reached by
// focus alone is named too).
void nameInputsByLabels(QWidget* window);

} // namespace korvel
