// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "store/AppearanceSettings.h"
#include "store/engine/ShortDate.h"
#include "store/engine/StoreError.h"

namespace korvel {
namespace {

using namespace settings;

// Checks SettingsFile and SettingsBatch against the bytes of a real base.ini in a temporary
// folder. A test lays down the file with put(), reads or writes through SettingsFile, and compares
// what it got, or the whole file as bytes() returns it, so untouched lines, spelling and line
// endings count as much as the value. Tables of cases run through the parameterised ReadRules,
// WriteRules and SwitchRules. Some state belongs to the process and not to the fixture: the
// default QLocale, the short date format and the switch that refuses writes; the tests that change
// these set them back.
QByteArray utf8(const char* text)
{
    return QByteArray(text);
}

class SettingsFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("base.ini")); }

    // Replaces the whole file. The QFile is closed on return, so its buffer is written out before
    // a SettingsFile looks. A failed ASSERT leaves put() alone; the test that called it goes on.
    void put(const QByteArray& bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A missing file and an empty one both give an empty array; exists() tells them apart.
    QByteArray bytes() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }
};

TEST_F(SettingsFileTest, WithoutAFileEveryReaderGetsItsDefault)
{
    SettingsFile ini(path());
    EXPECT_FALSE(ini.exists());
    // readText() and readSwitch() take the default from the caller here; read(), in the next test,
    // takes the one kept in the key.
    EXPECT_EQ(ini.readText(Owner, QStringLiteral("не известен")), QStringLiteral("не известен"));
    EXPECT_EQ(ini.readText(BaseDir, NotLoadedDir), NotLoadedDir);
    EXPECT_TRUE(ini.readSwitch(ConfirmExit, true));
    EXPECT_FALSE(ini.readSwitch(RememberFields, false));
    EXPECT_EQ(ini.readNumber(QString::fromLatin1(ColumnWidthSection), QStringLiteral("3"), 0.0),
              0.0);
    EXPECT_FALSE(ini.exists()) << "reading must not create the file";
}

// The defaults a missing key gives, as every reader has always read them.
TEST_F(SettingsFileTest, AMissingKeyReadsAsTheDefaultDeclaredWithIt)
{
    SettingsFile ini(path());
    // The defaults are repeated here by hand, so a change to one declared with its key has to be
    // made in both places.
    const std::pair<SettingValue<QString>, QString> texts[] = {
        {BaseDir, QStringLiteral("не загружена")},
        {BaseFile, QString()},
        {TableFont, QStringLiteral("unknown")},
        {TableTitleFont, QStringLiteral("unknown")},
        {StatusBarFont, QStringLiteral("unknown")},
        {Color, QStringLiteral("standart")},
        {OnDblClick, QStringLiteral("edit")},
        {Mode, QStringLiteral("windowed")},
        {ColorTable, QStringLiteral("clWindow")},
        {ColorTableTitle, QStringLiteral("clBtnFace")},
        {ColorStatusBar, QStringLiteral("clBtnFace")},
        {LastType, QString()},
        {LastUse, QStringLiteral("Не известно")},
    };
    for (const auto& [key, expected] : texts)
        EXPECT_EQ(ini.read(key), expected) << key.name;
    const std::pair<SettingValue<bool>, bool> switches[] = {
        {RememberOnDateOff, true}, {ConfirmExit, true}, {ConfirmDelete, true},
        {NoDateOnGive, true},      {CleanForm, true},   {DisableDate, true},
        {RememberFields, false},
    };
    for (const auto& [key, expected] : switches)
        EXPECT_EQ(ini.read(key), expected) << key.name;
    EXPECT_FALSE(ini.exists());
}

TEST_F(SettingsFileTest, AppearanceIsReadAsStoredOrByEachKeysDefault)
{
    SettingsFile ini(path());
    AppearanceSettings look = readAppearance(ini);
    EXPECT_EQ(look.tableFont, UnknownFont);
    EXPECT_EQ(look.tableTitleFont, UnknownFont);
    EXPECT_EQ(look.statusBarFont, UnknownFont);
    EXPECT_EQ(look.colorScheme, QStringLiteral("standart"));
    EXPECT_EQ(look.dblClickAction, QStringLiteral("edit"));
    EXPECT_EQ(look.windowMode, QStringLiteral("windowed"));

    ini.write(TableFont, QStringLiteral("a"));
    ini.write(TableTitleFont, QStringLiteral("b"));
    ini.write(StatusBarFont, QStringLiteral("c"));
    ini.write(Color, QStringLiteral("custom"));
    ini.write(OnDblClick, QStringLiteral("comment"));
    ini.write(Mode, QStringLiteral("fullscreen"));
    // Read again because look holds the texts found before the writes. Six different values make
    // two mixed-up keys show.
    look = readAppearance(ini);
    EXPECT_EQ((QStringList{look.tableFont, look.tableTitleFont, look.statusBarFont,
                           look.colorScheme, look.dblClickAction, look.windowMode}),
              (QStringList{"a", "b", "c", "custom", "comment", "fullscreen"}));
}

TEST_F(SettingsFileTest, FirstWriteCreatesAFileWithOnlyThatKey)
{
    SettingsFile ini(path());
    ini.writeText(Owner, QStringLiteral("Иван"));
    EXPECT_TRUE(ini.exists());
    // The heading is made along with the key. A new file gets LF endings and no blank line above
    // its first section, unlike a section added after existing text.
    EXPECT_EQ(bytes(), utf8("[KORVEL CONFIG]\nOwner=Иван\n"));
    EXPECT_EQ(ini.readText(Owner, QString()), QStringLiteral("Иван"));
    // Hidden files are listed too, so a leftover whose name starts with a dot would also fail
    // this.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"base.ini"})
        << "no temporary file is left behind";
}

TEST_F(SettingsFileTest, EmptyValueIsNotAMissingKey)
{
    // The value of Base Dir is one blank, which is trimmed away; both keys are present, so the
    // caller's default is not used for either.
    put("[KORVEL CONFIG]\r\nBase File=\r\nBase Dir= \r\n");
    SettingsFile ini(path());
    EXPECT_EQ(ini.readText(BaseFile, QStringLiteral("discs.dbf")), QString());
    EXPECT_EQ(ini.readText(BaseDir, NotLoadedDir), QString());
    EXPECT_EQ(ini.readText(Owner, QStringLiteral("none")), QStringLiteral("none"));
}

struct ReadCase
{
    const char* what;
    const char* file;
    const char* section;
    const char* key;
    const char* expected; // nullptr: the default
};

class ReadRules : public SettingsFileTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadRules, ReadsAsTheProfileFunctionsDo)
{
    const ReadCase& c = GetParam();
    put(utf8(c.file));
    // The default is a text that no case holds as a value, so a missing key cannot pass for an
    // empty one.
    const QString got = SettingsFile(path()).readText(QString::fromUtf8(c.section),
                                                      QString::fromUtf8(c.key), "<default>");
    EXPECT_EQ(got, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<default>"))
        << c.what;
}

// The search ends with the first section of the wanted name: for [A] x=1 and a later [a] k=2, k is
// not found in A, and the second section is not tried. Within a section the first of equal keys
// wins, so k=1 before K=2 reads as 1. Names are compared whole and without regard to case,
// Cyrillic included, with the blanks around them dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRules,
    ::testing::Values(
        ReadCase{"plain", "[KORVEL CONFIG]\nOwner=Иван\n", "KORVEL CONFIG", "Owner", "Иван"},
        ReadCase{"names in another case", "[korvel Config]\nOWNER=x\n", "KORVEL CONFIG", "owner",
                 "x"},
        ReadCase{"Cyrillic names in another case", "[Раздел]\nКлюч=да\n", "РАЗДЕЛ", "ключ", "да"},
        ReadCase{"blanks around names and the equals sign",
                 "  [ KORVEL CONFIG ]  \r\n \tOwner \t= \tИван Петров \t\r\n", "KORVEL CONFIG",
                 "Owner", "Иван Петров"},
        ReadCase{"CR LF endings", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n", "B", "k", "2"},
        ReadCase{"no final line ending", "[A]\nk=last", "A", "k", "last"},
        ReadCase{"value is the text after the first equals sign", "[A]\nk=a=b==c\n", "A", "k",
                 "a=b==c"},
        ReadCase{"key of another section is not seen", "[A]\nk=1\n[B]\nother=2\n", "B", "k",
                 nullptr},
        ReadCase{"key before any section is not seen", "k=1\n[A]\n", "A", "k", nullptr},
        ReadCase{"first of two equal keys", "[A]\nk=1\nK=2\n", "A", "k", "1"},
        ReadCase{"first of two sections of one name", "[A]\nx=1\n[a]\nk=2\n", "A", "k", nullptr},
        ReadCase{"comment line", "[A]\n;k=1\n", "A", "k", nullptr},
        ReadCase{"line without equals sign", "[A]\nk\n", "A", "k", nullptr},
        ReadCase{"missing section", "[A]\nk=1\n", "C", "k", nullptr},
        ReadCase{"name must match whole", "[A]\nkey=1\n", "A", "ke", nullptr}));

TEST_F(SettingsFileTest, ReadReturnsAtMost2047Characters)
{
    // The letter takes two bytes in UTF-8, so the value is 6000 bytes long. The limit counts
    // characters: 2047 of them, which are 4094 bytes, and no character is cut in half.
    const QString longValue(3000, u'ж');
    put("[A]\nk=" + longValue.toUtf8() + "\n");
    EXPECT_EQ(SettingsFile(path()).readText("A", "k", QString()), longValue.left(2047));
}

struct WriteCase
{
    const char* what;
    const char* before; // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class WriteRules : public SettingsFileTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(WriteRules, ChangesOnlyWhatTheKeyNeeds)
{
    const WriteCase& c = GetParam();
    if (c.before)
        put(utf8(c.before));
    SettingsFile(path()).writeText(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                   QString::fromUtf8(c.value));
    EXPECT_EQ(bytes(), utf8(c.after)) << c.what;
}

// New lines take the ending the file uses: x=1 without a final ending first gets its CR LF, then
// y=2 follows with its own. A section added at the end is set off by a blank line, while a new key
// goes above such a line. Each line break in a value becomes one blank, so x, [B] and y=2 on three
// lines are stored as x [B] y=2. Writing 1 over "k = 1 " changes nothing, since the value already
// reads as 1, and the blanks stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRules,
    ::testing::Values(
        WriteCase{
            "replace in place keeps every other line and the line endings",
            "; Korvel\r\n[KORVEL CONFIG]\r\nBase Dir=/home/a/\r\nOwner=Иван\r\nMode=windowed\r\n"
            "\r\n[Column Width]\r\n0=0.1\r\n",
            "KORVEL CONFIG", "Owner", "Пётр",
            "; Korvel\r\n[KORVEL CONFIG]\r\nBase Dir=/home/a/\r\nOwner=Пётр\r\nMode=windowed\r\n"
            "\r\n[Column Width]\r\n0=0.1\r\n"},
        WriteCase{"key in another case keeps its spelling and blanks",
                  "[korvel config]\nOWNER = a\n", "KORVEL CONFIG", "Owner", "b",
                  "[korvel config]\nOWNER = b\n"},
        WriteCase{"new key goes to the end of its section, before the blank line",
                  "[KORVEL CONFIG]\nOwner=a\n\n[Column Width]\n0=0.5\n", "KORVEL CONFIG", "Mode",
                  "windowed", "[KORVEL CONFIG]\nOwner=a\nMode=windowed\n\n[Column Width]\n0=0.5\n"},
        WriteCase{"new key in the last section without a final line ending", "[A]\r\nx=1", "a", "y",
                  "2", "[A]\r\nx=1\r\ny=2\r\n"},
        WriteCase{"new key in an empty section", "[A]\n[B]\nz=0\n", "A", "y", "2",
                  "[A]\ny=2\n[B]\nz=0\n"},
        WriteCase{"new section at the end of the file", "[A]\nx=1\n", "Column Width", "0", "0,25",
                  "[A]\nx=1\n\n[Column Width]\n0=0,25\n"},
        WriteCase{"new section after a file without a final line ending", "[A]\nx=1", "B", "k", "v",
                  "[A]\nx=1\n\n[B]\nk=v\n"},
        WriteCase{"an empty value is written", "[A]\nk=full\n", "A", "k", "", "[A]\nk=\n"},
        WriteCase{"a line break in a value cannot start a line of its own", "[A]\nk=1\n", "A", "k",
                  "x\r\n[B]\ny=2", "[A]\nk=x [B] y=2\n"},
        WriteCase{"a byte order mark stays", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "2",
                  "\xEF\xBB\xBF[A]\nk=2\n"},
        WriteCase{"an unchanged value leaves the file as it is", "[A]\nk = 1 \n", "A", "k", "1",
                  "[A]\nk = 1 \n"}));

TEST_F(SettingsFileTest, ValueWrittenIsWhatTheNextReadReturns)
{
    SettingsFile ini(path());
    ini.writeText(BaseDir, QStringLiteral("/home/иван/Диски/"));
    ini.writeText(BaseFile, QStringLiteral("discs.dbf"));
    ini.writeText(BaseDir, QStringLiteral("/srv/cd/"));
    EXPECT_EQ(SettingsFile(path()).readText(BaseDir, NotLoadedDir), QStringLiteral("/srv/cd/"));
    EXPECT_EQ(SettingsFile(path()).readText(BaseFile, QString()), QStringLiteral("discs.dbf"));
    // The second write to Base Dir replaced its line, so it still stands above Base File.
    EXPECT_EQ(bytes(), utf8("[KORVEL CONFIG]\nBase Dir=/srv/cd/\nBase File=discs.dbf\n"));
}

// The two results are equal when text is a number, and differ when it is not, for then the reader
// gives back whichever default it was passed.
struct SwitchCase
{
    const char* text;
    bool whenDefaultOff;
    bool whenDefaultOn;
};

class SwitchRules : public SettingsFileTest, public ::testing::WithParamInterface<SwitchCase>
{
};

TEST_P(SwitchRules, ReadsAWholeNumber)
{
    const SwitchCase& c = GetParam();
    put("[A]\nk=" + utf8(c.text) + "\n");
    SettingsFile ini(path());
    EXPECT_EQ(ini.readSwitch("A", "k", false), c.whenDefaultOff) << c.text;
    EXPECT_EQ(ini.readSwitch("A", "k", true), c.whenDefaultOn) << c.text;
}

// A number other than zero is on, whatever its sign: -1 and 0x10 (16) are on, +0 and 0X0 off. The
// text must be a number to its end, so 1.0, 1 0 and 0x1G give the default and are not read as 1.
// 0xFFFFFFFF, the largest 32-bit value, is still taken; 99999999999 does not fit in 32 bits and
// counts as no number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchRules,
    ::testing::Values(SwitchCase{"1", true, true}, SwitchCase{"0", false, false},
                      SwitchCase{"00", false, false}, SwitchCase{"2", true, true},
                      SwitchCase{"-1", true, true}, SwitchCase{"+0", false, false},
                      SwitchCase{" 1 ", true, true}, SwitchCase{"0x10", true, true},
                      SwitchCase{"0X0", false, false}, SwitchCase{"0xFFFFFFFF", true, true},
                      SwitchCase{"0x", false, true}, SwitchCase{"0x1G", false, true},
                      SwitchCase{"", false, true}, SwitchCase{"yes", false, true},
                      SwitchCase{"1.0", false, true}, SwitchCase{"1 0", false, true},
                      SwitchCase{"99999999999", false, true}));

TEST_F(SettingsFileTest, SwitchIsWrittenAsOneOrZero)
{
    SettingsFile ini(path());
    ini.writeSwitch(ConfirmExit, false);
    ini.writeSwitch(ConfirmDelete, true);
    EXPECT_EQ(bytes(), utf8("[KORVEL CONFIG]\nConfirm Exit=0\nConfirm Delete=1\n"));
    // Each switch is read with the opposite default, so the result can only come from the file.
    EXPECT_FALSE(ini.readSwitch(ConfirmExit, true));
    EXPECT_TRUE(ini.readSwitch(ConfirmDelete, false));
}

// Numbers follow the system's locale; the tests pin one with a decimal comma.
class SettingsNumberTest : public SettingsFileTest
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    // Runs even when an ASSERT ended the test early, so later tests do not get the Russian locale.
    // The date format is here for DateAndTimeLeaveOutMidnight, which sets it.
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        ShortDate::setFormatForTesting(QString());
    }
};

TEST_F(SettingsNumberTest, NumberIsWrittenInGeneralFormatWithTheSystemSeparator)
{
    // Fifteen significant digits at most, without trailing zeros or grouping: 1/3 gives fifteen
    // threes, and 0.1 + 0.2, held as 0.30000000000000004, rounds to 0,3.
    const std::pair<double, const char*> cases[] = {
        {0.25, "0,25"},
        {0.0, "0"},
        {100.0, "100"},
        {1234567.0, "1234567"},
        {1.0 / 3.0, "0,333333333333333"},
        {0.1 + 0.2, "0,3"},
        {-0.125, "-0,125"},
        {2.50, "2,5"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(SettingsFile::formatNumber(value), QString::fromUtf8(text)) << value;
}

TEST_F(SettingsNumberTest, NumberIsReadInTheSystemFormatWithAPointAccepted)
{
    // Comma and point both part the decimals, but a text with a group separator is refused as a
    // whole: 1 234,5 reads neither as 1 nor as 1234.5. The texts inf and nan are refused too,
    // though a double could hold them.
    const std::pair<const char*, double> cases[] = {
        {"0,25", 0.25},
        {"0.25", 0.25},
        {" 1,5 ", 1.5},
        {"-2", -2.0},
        {"1e-6", 1e-6},
        {"0,333333333333333", 0.333333333333333},
        // Not a number: the reader's default (7).
        {"", 7.0},
        {"abc", 7.0},
        {"1 234,5", 7.0},
        {"1,234,5", 7.0},
        {"0,5x", 7.0},
        {"inf", 7.0},
        {"nan", 7.0},
    };
    for (const auto& [text, value] : cases) {
        put("[Column Width]\n0=" + utf8(text) + "\n");
        EXPECT_DOUBLE_EQ(SettingsFile(path()).readNumber("Column Width", "0", 7.0), value) << text;
    }
}

TEST_F(SettingsNumberTest, NumberRoundTrips)
{
    SettingsFile ini(path());
    // The first value has thirteen significant digits and the others have fewer, so none is lost
    // to the fifteen-digit rounding tested above. The default of -1.0 would show a key that was
    // not stored.
    for (double value : {0.1234567890123, 0.0625, 0.5, 0.171875}) {
        ini.writeNumber("Column Width", "4", value);
        EXPECT_DOUBLE_EQ(ini.readNumber("Column Width", "4", -1.0), value);
    }
}

TEST_F(SettingsNumberTest, DateAndTimeLeaveOutMidnight)
{
    ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
    const QDate day(2024, 3, 5);
    EXPECT_EQ(SettingsFile::formatDateTime(QDateTime(day, QTime(14, 7, 9))),
              QStringLiteral("05.03.2024 14:07:09"));
    EXPECT_EQ(SettingsFile::formatDateTime(QDateTime(day, QTime(0, 0))),
              QStringLiteral("05.03.2024"));
    // The time is dropped at exactly 00:00:00; one second later it is written in full.
    EXPECT_EQ(SettingsFile::formatDateTime(QDateTime(day, QTime(0, 0, 1))),
              QStringLiteral("05.03.2024 00:00:01"));
    EXPECT_EQ(SettingsFile::formatDateTime(QDateTime()), QString());

    SettingsFile ini(path());
    ini.writeDateTime(LastUse, QDateTime(day, QTime(23, 59, 58)));
    EXPECT_EQ(ini.readText(LastUse, QString()), QStringLiteral("05.03.2024 23:59:58"));
}

TEST_F(SettingsFileTest, WindowsFileInCp1251IsRead)
{
    // "Иван Петров" and "Диски" as the Windows build wrote them, with CR LF.
    const QByteArray owner("\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2");
    // Hides the fixture's dir for the rest of this test; path() is a member function and still
    // uses the folder.
    const QByteArray dir("C:\\\xC4\xE8\xF1\xEA\xE8\\");
    // The owner's bytes are not valid UTF-8: C8 opens a two-byte sequence, and E2 cannot be its
    // second byte.
    put("[KORVEL CONFIG]\r\nOwner=" + owner + "\r\nBase Dir=" + dir +
        "\r\n[\xD0\xE0\xE7\xE4\xE5\xEB]\r\n"
        "\xCA\xEB\xFE\xF7=1\r\n");
    SettingsFile ini(path());
    EXPECT_EQ(ini.readText(Owner, QString()), QStringLiteral("Иван Петров"));
    EXPECT_EQ(ini.readText(BaseDir, QString()), QStringLiteral("C:\\Диски\\"));
    EXPECT_EQ(ini.readText(QStringLiteral("раздел"), QStringLiteral("КЛЮЧ"), QString()), "1");

    // The next write gives the whole file back in UTF-8, line endings kept.
    ini.writeText(Mode, QStringLiteral("windowed"));
    // The owner, the folder and the later section are converted as well, though the write touched
    // Mode alone; a new line in UTF-8 among cp1251 lines would leave two encodings in one file.
    EXPECT_EQ(bytes(), utf8("[KORVEL CONFIG]\r\nOwner=Иван Петров\r\nBase Dir=C:\\Диски\\\r\n"
                            "Mode=windowed\r\n[Раздел]\r\nКлюч=1\r\n"));
}

TEST_F(SettingsFileTest, RefusedWriteInAReadOnlyFolderRaisesAnErrorAndKeepsTheFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    put("[KORVEL CONFIG]\nOwner=a\n");
    // The file itself stays writable and only its folder is closed. A write in place would still
    // succeed here; putting a new file in its place needs the folder.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    SettingsFile ini(path());
    try {
        ini.writeText(Owner, QStringLiteral("b"));
        ADD_FAILURE() << "the write was not refused";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::Permission);
        EXPECT_EQ(error.text(),
                  QStringLiteral("Не удалось записать файл настроек \"%1\": папка \"%2\" "
                                 "доступна только для чтения.")
                      .arg(QDir::toNativeSeparators(path()), QDir::toNativeSeparators(dir.path())));
    }
    // QTemporaryDir needs this permission to remove the file when the fixture is destroyed.
    // ADD_FAILURE() above lets the test go on to this line, where FAIL() would return and leave
    // the folder read-only.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(bytes(), utf8("[KORVEL CONFIG]\nOwner=a\n"));
}

TEST_F(SettingsFileTest, RefusedWriteInAFolderThatCannotExistRaisesAnError)
{
    // A file where the folder should be: refused even for root.
    put("not a folder");
    const QString inside = path() + QStringLiteral("/base.ini");
    SettingsFile ini(inside);
    // Reading is not an error here: a file that cannot be opened reads like a missing one.
    EXPECT_EQ(ini.readText(Owner, QStringLiteral("x")), QStringLiteral("x"));
    try {
        ini.writeText(Owner, QStringLiteral("b"));
        ADD_FAILURE() << "the write was not refused";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::NotFound);
        EXPECT_EQ(
            error.text(),
            QStringLiteral("Не удалось записать файл настроек \"%1\": папка \"%2\" не существует.")
                .arg(QDir::toNativeSeparators(inside), QDir::toNativeSeparators(path())));
    }
    EXPECT_EQ(bytes(), utf8("not a folder"));
}

// The parsed file is kept between uses; whatever changes the file on disk
// (another program writing in place, even to the same size and time, a file
// put in its place, our own writes through another object) is what the next
// read returns.
TEST_F(SettingsFileTest, EveryReadSeesTheFileAsItIsNow)
{
    put("[KORVEL CONFIG]\r\nOwner=Анна\r\nBase File=a.dbf\r\n");
    // Kept for the whole test, so any text it held from an earlier read would show as a stale
    // value.
    SettingsFile reader(path());
    ASSERT_EQ(reader.readText(settings::Owner, {}), QStringLiteral("Анна"));

    // In place, the same size, the time of last change put back as it was.
    const QDateTime modified = QFileInfo(path()).fileTime(QFileDevice::FileModificationTime);
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Starts at the owner's name and overwrites up to the first letter of the file name. Анна
        // and Инна are eight bytes each in UTF-8 and a gives way to b, so .dbf stays and the size
        // does not change.
        file.seek(QByteArray("[KORVEL CONFIG]\r\nOwner=").size());
        file.write(QStringLiteral("Инна\r\nBase File=b").toUtf8());
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(reader.readText(settings::Owner, {}), QStringLiteral("Инна"));
    EXPECT_EQ(reader.read(settings::BaseFile), QStringLiteral("b.dbf"));

    // Another file put in its place.
    QSaveFile other(path());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[korvel config]\nowner=Вера\n");
    // Until commit() the path still names the old file; then the new one is renamed over it.
    ASSERT_TRUE(other.commit());
    EXPECT_EQ(reader.readText(settings::Owner, {}), QStringLiteral("Вера"));
    // The new file has no Base File, so the answer is the key's default and not b.dbf from before.
    EXPECT_EQ(reader.read(settings::BaseFile), QString());

    // A write through another object, then a key it added.
    SettingsFile writer(path());
    writer.writeText(settings::Owner, QStringLiteral("Глеб"));
    writer.writeText(settings::BaseFile, QStringLiteral("c.dbf"));
    EXPECT_EQ(reader.readText(settings::Owner, {}), QStringLiteral("Глеб"));
    EXPECT_EQ(reader.read(settings::BaseFile), QStringLiteral("c.dbf"));
    // Глеб went into the owner line, which keeps its lower-case spelling; the added key has the
    // spelling of BaseFile itself.
    EXPECT_EQ(bytes(), QByteArray("[korvel config]\nowner=Глеб\nBase File=c.dbf\n"));

    // Gone: every reader gets its default again.
    QFile::remove(path());
    EXPECT_EQ(reader.readText(settings::Owner, QStringLiteral("нет")), QStringLiteral("нет"));
}

// A section or key named twice: the first counts, as it did before the index.
TEST_F(SettingsFileTest, TheFirstSectionAndKeyOfANameCount)
{
    put("top=0\n[A]\nk=1\nK=2\n;k=3\n[b]\nk=4\n[a]\nk=5\nj=6\n");
    SettingsFile ini(path());
    EXPECT_EQ(ini.readText(QStringLiteral("a"), QStringLiteral("K"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.readText(QStringLiteral("B"), QStringLiteral("k"), {}), QStringLiteral("4"));
    // The line j=6 stands in the second [a], which is not searched, so j counts as missing.
    EXPECT_EQ(ini.readText(QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("-")),
              QStringLiteral("-"));
    ini.writeText(QStringLiteral("a"), QStringLiteral("j"), QStringLiteral("7"));
    // The write follows the same rule: j=7 goes to the end of the first [A], after its comment
    // line, and j=6 stays. The line top=0, which is in no section, is kept as well.
    EXPECT_EQ(bytes(), QByteArray("top=0\n[A]\nk=1\nK=2\n;k=3\nj=7\n[b]\nk=4\n[a]\nk=5\nj=6\n"));
    EXPECT_EQ(ini.readText(QStringLiteral("A"), QStringLiteral("J"), {}), QStringLiteral("7"));
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

TEST_F(SettingsFileTest, TheKeysOfOneActionReplaceTheFileOnce)
{
    put("[KORVEL CONFIG]\nOwner=a\n");
    SettingsBatch batch;
    for (int column = 0; column < 8; ++column)
        batch.writeNumber(QStringLiteral("Column Width"), QString::number(column), 0.125);
    batch.write(LastType, QStringLiteral("Игры"));
    // The counter belongs to the class, not to an object, and may already hold earlier writes, so
    // the difference is what counts.
    const int before = SettingsFile::fileWritesForTesting();
    SettingsFile(path()).write(batch);
    // Nine keys in one replacement: eight widths in a new section and Last Type in the old one.
    EXPECT_EQ(SettingsFile::fileWritesForTesting() - before, 1);

    SettingsFile settings(path());
    EXPECT_EQ(settings.read(LastType), QStringLiteral("Игры"));
    EXPECT_EQ(settings.readNumber(QStringLiteral("column width"), QStringLiteral("7"), 0), 0.125);

    // Written again unchanged, nothing is replaced.
    SettingsFile(path()).write(batch);
    EXPECT_EQ(SettingsFile::fileWritesForTesting() - before, 1);
}

// Once a key of the batch added a line, the later keys are found by name in
// the changed text: still without regard to letter case.
TEST_F(SettingsFileTest, ABatchFindsKeysInAnyCaseAfterItAddedALine)
{
    put("[Korvel Config]\nOWNER=a\n");
    SettingsBatch batch;
    // Mode becomes a line after OWNER=a. The next key must still find OWNER, and the third must
    // find the Mode line just added: it turns w into x there and no second line appears.
    batch.writeText(QStringLiteral("KORVEL CONFIG"), QStringLiteral("Mode"), QStringLiteral("w"));
    batch.writeText(QStringLiteral("korvel config"), QStringLiteral("owner"), QStringLiteral("b"));
    batch.writeText(QStringLiteral("KORVEL CONFIG"), QStringLiteral("MODE"), QStringLiteral("x"));
    SettingsFile(path()).write(batch);
    EXPECT_EQ(bytes(), QByteArray("[Korvel Config]\nOWNER=b\nMode=x\n"));
}

TEST_F(SettingsFileTest, ARefusedBatchWritesNoneOfItsKeys)
{
    put("[A]\nk=1\n");
    SettingsBatch batch;
    batch.writeText(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("2"));
    batch.writeText(QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("3"));
    SettingsFile::refuseWritesForTesting(true);
    // EXPECT_THROW rather than ASSERT_THROW, so a failure here does not skip the next line, which
    // lets writes through again for the tests that follow.
    EXPECT_THROW(SettingsFile(path()).write(batch), StoreError);
    SettingsFile::refuseWritesForTesting(false);
    // The key k comes first in the batch and still has its old value, so a refusal leaves no
    // half-written batch.
    EXPECT_EQ(bytes(), QByteArray("[A]\nk=1\n"));
    EXPECT_EQ(SettingsFile(path()).readText(QStringLiteral("A"), QStringLiteral("k"), {}), "1");
}

} // namespace
} // namespace korvel
