// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramEnd.h"

#include <QApplication>
#include <QWidget>

namespace korvel {

// Hides the top-level windows before exit(), which only asks the event loops to stop and returns.
void ApplicationEnd::leave(int exitCode)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        window->hide();
    QCoreApplication::exit(exitCode);
}

} // namespace korvel
