// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include "ui/DesktopNotifier.h"

namespace korvel {

// Notifications through org.freedesktop.Notifications: Notify called without
// waiting for the answer, the action's callback kept by the notification's id
// until ActionInvoked or NotificationClosed comes for it.
class DbusNotifier : public QObject, public DesktopNotifier
{
    Q_OBJECT
public:
    explicit DbusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);

    void notify(const QString& summary, const QString& body, const QString& actionText,
                std::function<void()> onAction) override;

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    QHash<uint, std::function<void()>> actions_;
};

} // namespace korvel
