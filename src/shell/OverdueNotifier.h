// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include "store/OverdueWatch.h"

namespace korvel {

class Tmain;

// While the program runs, tells the desktop of lent discs that became
// overdue: when a catalogue opens and then every hour, each disc once a day,
// unless "Notify Overdue" is off. The notification's action shows the
// overdue discs in the main window.
class OverdueNotifier : public QObject
{
    Q_OBJECT
public:
    explicit OverdueNotifier(Tmain& main);

    // Looks now; the catalogue must be open.
    void check();

private:
    void showOverdue();

    Tmain& main_;
    QTimer timer_;
    loans::OverdueWatch watch_;
};

} // namespace korvel
