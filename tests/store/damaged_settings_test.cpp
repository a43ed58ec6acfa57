// SPDX-License-Identifier: GPL-3.0-or-later
// base.ini with damage in it (mixed and lone line ends, a file of many
// megabytes) reads sanely, and a write changes only the line it writes.

#include "store/CatalogueFixture.h"
#include "store/SettingsFile.h"
#include "store/SettingsKeys.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

using namespace fixture;

TEST(DamagedSettings, MixedLineEndingsReadEveryKeyWithoutItsLineEnd)
{
    QTemporaryDir dir;
    const QString path = folderOf(dir) + QStringLiteral("base.ini");
    const QByteArray bytes = "[KORVEL CONFIG]\r\nBase Dir=/home/я/Диски\nOwner=Пётр\r\n"
                             "Confirm Exit=0x10\n\n[Column Width]\r\n0=120\n1=64\r\n";
    writeBytes(path, bytes);
    const SettingsFile file(path);
    EXPECT_EQ(file.readText(settings::BaseDir, QString()), QStringLiteral("/home/я/Диски"));
    EXPECT_EQ(file.readText(settings::Owner, QString()), QStringLiteral("Пётр"));
    EXPECT_TRUE(file.readSwitch(settings::ConfirmExit, false));
    EXPECT_EQ(file.readText(QStringLiteral("Column Width"), QStringLiteral("0"), QString()),
              QStringLiteral("120"));
    EXPECT_EQ(file.readText(QStringLiteral("Column Width"), QStringLiteral("1"), QString()),
              QStringLiteral("64"));
    EXPECT_EQ(bytesOf(path), bytes);

    // A write keeps every other line as it was, endings included.
    SettingsFile writable(path);
    writable.writeText(settings::Owner, QStringLiteral("Ольга"));
    EXPECT_EQ(bytesOf(path), QByteArray(bytes).replace("Пётр", "Ольга"));
}

// Known fault of the settings file reader (SettingsFile.cpp, parse): a last
// line that ends in a lone CR (a file cut after it, or old Mac line ends)
// keeps the CR in its text, where the profile-file rules end the line there.
// A value then reads with the CR; a section line "[KORVEL CONFIG" + CR is not
// the section, so a write appends a second one, and once the write has given
// the old line a proper ending the first (empty) one hides the written key.
TEST(DamagedSettings, ALoneCarriageReturnEndsALine)
{
    QTemporaryDir dir;
    const QString path = folderOf(dir) + QStringLiteral("base.ini");
    writeBytes(path, "[KORVEL CONFIG]\r\nOwner=Пётр\r");
    EXPECT_EQ(SettingsFile(path).readText(settings::Owner, QString()), QStringLiteral("Пётр"));

    writeBytes(path, "[KORVEL CONFIG\r");
    SettingsFile file(path);
    file.writeText(settings::LastType, QStringLiteral("CD"));
    EXPECT_EQ(file.readText(settings::LastType, QString()), QStringLiteral("CD"));
}

TEST(DamagedSettings, TenMegabyteFileReadsAndWritesSanely)
{
    QTemporaryDir dir;
    const QString path = folderOf(dir) + QStringLiteral("base.ini");
    QByteArray bytes = "[KORVEL CONFIG]\r\nOwner=Пётр\r\nBase Dir=";
    bytes += QByteArray(5 * 1024 * 1024, 'x'); // one value of 5 MB
    bytes += "\r\n[Column Width]\r\n";
    for (int i = 0; bytes.size() < 10 * 1024 * 1024; ++i)
        bytes += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    bytes += "[Last]\r\nLast Use=end\r\n";
    writeBytes(path, bytes);

    SettingsFile file(path);
    EXPECT_EQ(file.readText(settings::Owner, QString()), QStringLiteral("Пётр"));
    EXPECT_EQ(file.readText(settings::BaseDir, QString()), QString(2047, u'x'));
    EXPECT_EQ(file.readText(QStringLiteral("Column Width"), QStringLiteral("k1000"), QString()),
              QStringLiteral("1000"));
    EXPECT_EQ(file.readText(QStringLiteral("Last"), QStringLiteral("Last Use"), QString()),
              QStringLiteral("end"));
    EXPECT_EQ(bytesOf(path), bytes);

    file.writeText(settings::Owner, QStringLiteral("Ольга"));
    EXPECT_EQ(file.readText(settings::Owner, QString()), QStringLiteral("Ольга"));
    EXPECT_EQ(bytesOf(path), QByteArray(bytes).replace("Owner=Пётр", "Owner=Ольга"));
}

} // namespace
} // namespace korvel
