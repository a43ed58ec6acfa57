// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace korvel {

// The desktop's notifications behind one seam, as the Prompter is for message
// boxes: the program passes the one that speaks org.freedesktop.Notifications
// on the session bus, tests pass their own or one on a private bus.
class DesktopNotifier
{
public:
    virtual ~DesktopNotifier() = default;

    // Shows summary and body with one action; onAction runs on the user
    // interface thread when the user picks it. Never blocks and never fails
    // loudly: a desktop without notifications simply shows none.
    virtual void notify(const QString& summary, const QString& body, const QString& actionText,
                        std::function<void()> onAction) = 0;
};

} // namespace korvel
