// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DbusNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace korvel {

namespace {
// Sends desktop notifications over D-Bus and runs a callback when the user activates one. The
// constructor subscribes to two signals, notify() sends the call and files the callback in
// actions_ under the id from the reply, and a matching ActionInvoked or a NotificationClosed takes
// it out again. That id is the only link between a call and its later signals.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString ActionKey = QStringLiteral("default");
} // namespace

DbusNotifier::DbusNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus))
{
    bus_.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

void DbusNotifier::notify(const QString& summary, const QString& body, const QString& actionText,
                          std::function<void()> onAction)
{
    // Without a bus the request is dropped silently, and onAction is never run.
    if (!bus_.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("korvel"));
    // The "default" action is also what a click on the notification itself runs.
    call << QStringLiteral("Korvel") << uint(0) << QStringLiteral("korvel") << summary << body
         << QStringList{ActionKey, actionText} << hints << int(-1);
    // The watcher is a child of this object, so destroying the notifier drops any reply still
    // pending along with its callback.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, onAction = std::move(onAction)] {
                const QDBusPendingReply<uint> reply = *watcher;
                // An error reply carries no id, so nothing is stored for it.
                if (reply.isValid())
                    actions_.insert(reply.value(), onAction);
                watcher->deleteLater();
            });
}

void DbusNotifier::actionInvoked(uint id, const QString& actionKey)
{
    const auto found = actions_.constFind(id);
    // Ids this object did not store are ignored; another action key leaves the entry in place
    // until the notification closes.
    if (found == actions_.constEnd() || actionKey != ActionKey)
        return;
    // Copied and removed before the call, so the entry runs at most once and the callback may
    // itself change actions_ through notify().
    const std::function<void()> action = *found;
    actions_.remove(id);
    if (action)
        action();
}

void DbusNotifier::notificationClosed(uint id, uint)
{
    actions_.remove(id);
}

} // namespace korvel
