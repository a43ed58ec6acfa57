// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop notification of overdue discs, through a notification service
// of the test's own on a private session bus of its own.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>

#include "records/RecordsFixture.h"
#include "shell/LoanCommands.h"
#include "store/SettingsKeys.h"
#include "ui/DbusNotifier.h"

namespace korvel::test {
namespace {

// What a desktop's notification daemon answers: every Notify is kept, with
// the id it got, and the test can press an action.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Keeps just the arguments that the tests compare; the replaced id, icon, hints and timeout
    // are dropped.
    struct Shown
    {
        uint id;
        QString app, summary, body;
        QStringList actions;
    };
    std::vector<Shown> shown;

public slots:
    // D-Bus matches a call by its argument types, so the unused parameters must stay, unnamed, in
    // this order.
    uint Notify(const QString& app, uint, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap&, int)
    {
        // Ids start at 1, as zero is not a valid notification id: shown[0] has id 1, shown[1] has
        // id 2.
        const uint id = uint(shown.size()) + 1;
        shown.push_back({id, app, summary, body, actions});
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

signals:
    // Exported with the object, so emitting it in a test sends a real D-Bus signal to the client's
    // connection.
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

class PrivateBus
{
public:
    // Each early return leaves address_ empty, which is how up() tells that there is no bus.
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // Without forking the daemon stays this QProcess's own child, so the destructor's kill()
        // reaches it. Its address comes as one line on standard output.
        process_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        if (!process_.waitForReadyRead(5000))
            return;
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt keeps named connections in a table of its own until they are dropped by name, so
        // these names must match those used in SetUp().
        QDBusConnection::disconnectFromBus(QStringLiteral("korvel-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("korvel-client"));
        process_.kill();
        process_.waitForFinished(3000);
    }
    bool up() const { return !address_.isEmpty(); }
    // A new name opens a separate connection; a name already in use returns the existing one.
    // Service and client take different names, so that their calls cross the bus.
    QDBusConnection connection(const QString& name)
    {
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess process_;
    QString address_;
};

class OverdueNotification : public RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        if (!bus.up())
            GTEST_SKIP() << "dbus-daemon is not installed";
        QDBusConnection service = bus.connection(QStringLiteral("korvel-service"));
        ASSERT_TRUE(service.isConnected());
        // The object is registered before the service name is claimed, so whoever sees the name
        // finds the object already there.
        ASSERT_TRUE(service.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), &daemon,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
        notifier = std::make_unique<DbusNotifier>(bus.connection(QStringLiteral("korvel-client")));
        state.notifier = notifier.get();
        state.catalogue = CatalogueState::Open;
        // Lent by Анна: one overdue (due 10 May), one not yet (due 20 May).
        insert(QStringLiteral("Alien"), QStringLiteral("Анна"), QStringLiteral("Борис"), {},
               QStringLiteral("10.05.2024"));
        insert(QStringLiteral("Heat"), QStringLiteral("Анна"), QStringLiteral("Вера"), {},
               QStringLiteral("20.05.2024"));
        openGrid();
    }
    void TearDown() override
    {
        // Cleared before the notifier is destroyed, so the state holds no dangling pointer while
        // the base fixture shuts down.
        state.notifier = nullptr;
        notifier.reset();
        RecordsFixture::TearDown();
    }

    void look() { main().MenuEnable(); }

    // Declared before the daemon object and the notifier, hence destroyed after both: the bus
    // outlives its users.
    PrivateBus bus;
    FakeNotifications daemon;
    std::unique_ptr<DbusNotifier> notifier;
};

TEST_F(OverdueNotification, OnceADiscAndDayWithAnActionThatShowsTheOverdueDiscs)
{
    look();
    ASSERT_TRUE(waitUntil([&] { return !daemon.shown.empty(); }));
    // A copy, not a reference: later notifications grow the vector and may move its elements, and
    // first is read again further down.
    const FakeNotifications::Shown first = daemon.shown.front();
    EXPECT_EQ(first.app, QStringLiteral("Korvel"));
    EXPECT_EQ(first.summary, QStringLiteral("Диск не возвращён вовремя"));
    EXPECT_EQ(first.body, QStringLiteral("«Alien» у Борис, вернуть до 10.05.2024"));
    // Actions come as pairs of key and label; the key "default" is what ActionInvoked sends back
    // below.
    EXPECT_EQ(first.actions, (QStringList{"default", "Просроченные диски"}));

    // Later the same day: nothing new to tell.
    look();
    processEvents();
    EXPECT_FALSE(waitUntil([&] { return daemon.shown.size() > 1; }, 300));

    // The user picks the action: the window comes up (its first showing asks
    // the start-up question, here) and the grid shows «Просроченные диски».
    prompter.answer(Answer::No);
    emit daemon.ActionInvoked(first.id, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] {
        return main().panelText(1) == QStringLiteral("Просроченные диски");
    })) << main().panelText(1).toStdString();
    // Alien alone: Heat is not due until 20.05.2024.
    EXPECT_EQ(grid().rowCount(), 1);

    // The next days: Alien again, and Heat once its date has passed too.
    program.clock.setToday(QDate(2024, 5, 16));
    // On 16 May Heat still has four days left, so the body is the same as the first one.
    look();
    ASSERT_TRUE(waitUntil([&] { return daemon.shown.size() == 2; }));
    EXPECT_EQ(daemon.shown[1].body, first.body);
    program.clock.setToday(QDate(2024, 5, 21));
    // On 21 May both dates have passed: the summary now gives a count, and the body has one line
    // for each disc.
    look();
    ASSERT_TRUE(waitUntil([&] { return daemon.shown.size() == 3; }));
    EXPECT_EQ(daemon.shown[2].summary, QStringLiteral("Не возвращены вовремя: 2 диска"));
    EXPECT_EQ(daemon.shown[2].body, QStringLiteral("«Alien» у Борис, вернуть до 10.05.2024\n"
                                                   "«Heat» у Вера, вернуть до 20.05.2024"));
}

TEST_F(OverdueNotification, TheOptionTurnsItOff)
{
    settings().writeSwitch(settings::NotifyOverdue, false);
    look();
    EXPECT_FALSE(waitUntil([&] { return !daemon.shown.empty(); }, 500));
    // The clock has not moved, so this also shows that a look with the option off does not use up
    // the day's notification.
    settings().writeSwitch(settings::NotifyOverdue, true);
    look();
    EXPECT_TRUE(waitUntil([&] { return !daemon.shown.empty(); }));
}

} // namespace
} // namespace korvel::test

#include "overdue_notification_test.moc"
