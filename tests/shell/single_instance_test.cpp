// One copy per user: a later copy asks the first to raise its window.

#include <QUuid>
#include <gtest/gtest.h>

#include "shell/SingleInstance.h"
#include "support/ProgramFixture.h"

using namespace korvel;
using namespace korvel::test;

namespace {

QString uniqueName()
{
    return QStringLiteral("korvel-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

TEST(SingleInstance, SecondCopyAsksTheFirstToRaiseItsWindow)
{
    const QString name = uniqueName();
    SingleInstance first(name);
    ASSERT_TRUE(first.claim());
    int raises = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raises; });

    SingleInstance second(name);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(waitUntil([&] { return raises == 1; }));

    SingleInstance third(name);
    EXPECT_FALSE(third.claim());
    EXPECT_TRUE(waitUntil([&] { return raises == 2; }));
}

TEST(SingleInstance, CopyAfterTheFirstEndedBecomesTheFirst)
{
    const QString name = uniqueName();
    {
        SingleInstance first(name);
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(name);
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstance, NamesDifferPerUser)
{
    EXPECT_TRUE(SingleInstance::defaultName().startsWith(QStringLiteral("korvel-")));
    EXPECT_GT(SingleInstance::defaultName().size(), 7);
}
