// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace korvel {

// The icons of the options dialog's seven page list items, drawn by Korvel
// itself: fonts, colours, confirmations, reminders, control, sizes, shortcuts.
QIcon optionsPageIcon(int page);

} // namespace korvel
