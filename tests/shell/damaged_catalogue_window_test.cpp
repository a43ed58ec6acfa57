// SPDX-License-Identifier: GPL-3.0-or-later
// A damaged catalogue met by the window: the user hears the engine's own words
// (which file, what is wrong), what is sound in it opens read-only, the
// catalogue stays remembered, no file is written, and a copy saved from it is
// a sound catalogue to work on.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtEndian>
#include <functional>

#include "records/TAdd.h"
#include "shell/Tmain.h"
#include "store/SettingsKeys.h"
#include "store/engine/Connection.h"
#include "store/engine/Query.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"

using namespace korvel;
using namespace korvel::test;

namespace {

std::vector<DiscRow> discs(int count)
{
    std::vector<DiscRow> rows;
    for (int i = 1; i <= count; ++i) {
        rows.push_back({QStringLiteral("Диск %1").arg(i),
                        QStringLiteral("Игры"),
                        QStringLiteral("Шутер"),
                        QStringLiteral("Я"),
                        QStringLiteral("Я"),
                        {},
                        {},
                        QStringLiteral("комментарий %1").arg(i)});
    }
    return rows;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Every title of a table as a reader that refuses damage sees it.
QStringList titlesOf(const QString& folder, const QString& table)
{
    Connection connection;
    connection.setFolder(folder);
    connection.connect();
    Query query(connection);
    query.addLine(QStringLiteral("select * from ") + table);
    query.open();
    QStringList titles;
    for (query.first(); !query.eof(); query.next())
        titles << query.field(QStringLiteral("NAM")) + u'|' + query.field(QStringLiteral("COMM"));
    return titles;
}

class DamagedCatalogueWindow : public ::testing::Test
{
protected:
    QString dir() const { return program.folder.catalogueDir(); }
    QString stored(SettingsKey key) const
    {
        return program.folder.settings().readText(key, QStringLiteral("<none>"));
    }
    bool anyNumberedError() const
    {
        for (const Asked& a : program.prompter.asked()) {
            if (a.text.startsWith(QStringLiteral("Error 32")))
                return true;
        }
        return false;
    }

    ProgramFixture program;
};

// The last record cut off at a sector boundary, as a full disk or a copy
// stopped part way leaves it.
TEST_F(DamagedCatalogueWindow, ACutTableOpensWhatIsSoundReadOnlyAndSaveAsMakesASoundCopy)
{
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), discs(5));
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    const QString table = dir() + QStringLiteral("discs.dbf");
    QByteArray bytes = bytesOf(table);
    const int recordLength = qFromLittleEndian<quint16>(bytes.constData() + 10);
    const qsizetype cut = (bytes.size() - 1) / 512 * 512;
    ASSERT_GT(cut, bytes.size() - 1 - recordLength); // inside the last record
    bytes.truncate(cut);
    writeBytes(table, bytes);
    const QByteArray memo = bytesOf(dir() + QStringLiteral("discs.dbt"));

    program.start();

    EXPECT_FALSE(program.ended());
    EXPECT_FALSE(anyNumberedError());
    const QStringList messages = program.prompter.messageTexts();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_EQ(program.prompter.lastMessage()->caption, QStringLiteral("Загрузка базы данных"));
    EXPECT_TRUE(messages[0].startsWith(
        QStringLiteral("Файл discs.dbf повреждён (смещение 4): в заголовке 5 записей, а файл "
                       "вмещает только 4.\rБаза данных discs.dbf открыта только для чтения")))
        << messages[0].toStdString();
    EXPECT_EQ(program.main().mainQuery().rowCount(), 4);
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs.dbf"));
    EXPECT_EQ(stored(settings::BaseDir), dir());

    // A command that writes is refused with the reason; nothing is written.
    program.prompter.clear();
    program.prompter.allowErrors(true);
    program.prompter.answer(Answer::Yes);
    program.main().clearItemClick();
    ASSERT_EQ(program.prompter.errorTexts().size(), 1);
    EXPECT_TRUE(program.prompter.errorTexts()[0].startsWith(
        QStringLiteral("Файл discs.dbf повреждён (смещение 4)")));
    EXPECT_EQ(program.main().mainQuery().rowCount(), 4);
    EXPECT_EQ(bytesOf(table), bytes);
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("discs.dbt")), memo);

    // Saved as another name, the sound records make a catalogue that is whole.
    program.prompter.clear();
    program.prompter.allowErrors(false);
    program.prompter.saveFile(dir() + QStringLiteral("copy.dbf"));
    program.main().saveAsItemClick();
    EXPECT_FALSE(program.ended());
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("copy.dbf"));
    EXPECT_EQ(program.main().mainQuery().rowCount(), 4);
    const QStringList copied = titlesOf(dir(), QStringLiteral("copy.dbf"));
    ASSERT_EQ(copied.size(), 4);
    EXPECT_EQ(copied[3], QStringLiteral("Диск 4|комментарий 4"));
    EXPECT_EQ(bytesOf(table), bytes);
    EXPECT_EQ(bytesOf(dir() + QStringLiteral("discs.dbt")), memo);

    // The copy takes changes.
    program.prompter.answer(Answer::Yes);
    program.main().clearItemClick();
    EXPECT_TRUE(program.prompter.errorTexts().isEmpty());
    EXPECT_TRUE(titlesOf(dir(), QStringLiteral("copy.dbf")).isEmpty());
}

// A table header that is not one leaves nothing to show: the damage is named,
// the program goes on without a catalogue, and the catalogue stays remembered.
TEST_F(DamagedCatalogueWindow, AHeaderThatIsNotOneIsNamedAndTheCatalogueStaysRemembered)
{
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), discs(2));
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    const QString table = dir() + QStringLiteral("discs.dbf");
    QByteArray bytes = bytesOf(table);
    qToLittleEndian<quint16>(0, bytes.data() + 10); // record length 0
    writeBytes(table, bytes);

    program.start();

    EXPECT_FALSE(program.ended());
    EXPECT_FALSE(anyNumberedError());
    const QStringList messages = program.prompter.messageTexts();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Файл discs.dbf повреждён")))
        << messages[0].toStdString();
    EXPECT_FALSE(program.state.loaded());
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs.dbf"));
    EXPECT_EQ(bytesOf(table), bytes);
}

// Another catalogue's memo file put in place of this one's: the rows open,
// read-only, with a message that names both files, and with the right memo
// file back the catalogue is whole again.
TEST_F(DamagedCatalogueWindow, AnotherTablesMemoFileOpensReadOnlyNamingBothFiles)
{
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), discs(2));
    program.folder.createCatalogue(QStringLiteral("other.dbf"), discs(6));
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));
    const QString memo = dir() + QStringLiteral("discs.dbt");
    const QByteArray own = bytesOf(memo);
    const QByteArray foreign = bytesOf(dir() + QStringLiteral("other.dbt"));
    writeBytes(memo, foreign);

    program.start();

    EXPECT_FALSE(program.ended());
    EXPECT_FALSE(anyNumberedError());
    const QStringList messages = program.prompter.messageTexts();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(
        QStringLiteral("Файл discs.dbt повреждён (смещение 8): это файл комментариев таблицы "
                       "«OTHER», а не таблицы discs.dbf")))
        << messages[0].toStdString();
    EXPECT_EQ(program.main().mainQuery().rowCount(), 2);
    EXPECT_EQ(bytesOf(memo), foreign);
    EXPECT_EQ(stored(settings::BaseFile), QStringLiteral("discs.dbf"));

    writeBytes(memo, own);
    EXPECT_EQ(titlesOf(dir(), QStringLiteral("discs.dbf")),
              (QStringList{QStringLiteral("Диск 1|комментарий 1"),
                           QStringLiteral("Диск 2|комментарий 2")}));
}

// The disc «Новый» added with a comment through the add dialog.
void addWithComment(ProgramFixture& program)
{
    TAdd& add = *program.windows->add;
    add.show();
    add.name1->setText(QStringLiteral("Новый"));
    add.type1->setEditText(QStringLiteral("Игры"));
    add.own->setEditText(QStringLiteral("Я"));
    add.whr->setEditText(QStringLiteral("Я"));
    add.Memo1->setPlainText(QStringLiteral("с царапиной"));
    add.addbtn->click();
}

} // namespace

// Every message about the memo file, at the start or from a command, carries
// one caption, so the user tells at a glance which file is meant; damage of
// the table itself keeps the loading caption (see the cut table above).
struct MemoCase
{
    const char* name;
    std::function<void(const QString& dir)> damage;                           // before the start
    std::function<void(ProgramFixture& program, const QString& dir)> command; // after it, or null
    QString text; // how the message begins
};

TEST_F(DamagedCatalogueWindow, EveryMessageAboutTheMemoFileHasOneCaption)
{
    const auto memoPath = [](const QString& dir) { return dir + QStringLiteral("discs.dbt"); };
    const std::vector<MemoCase> cases = {
        {"missing at the start", [&](const QString& dir) { QFile::remove(memoPath(dir)); }, nullptr,
         QStringLiteral("Не найден файл комментариев ")},
        {"another table's",
         [&](const QString& dir) {
             writeBytes(memoPath(dir), bytesOf(dir + QStringLiteral("other.dbt")));
         },
         nullptr,
         QStringLiteral("Файл discs.dbt повреждён (смещение 8): это файл комментариев таблицы "
                        "«OTHER»")},
        {"shorter than its header",
         [&](const QString& dir) { writeBytes(memoPath(dir), bytesOf(memoPath(dir)).left(10)); },
         nullptr,
         QStringLiteral("Файл discs.dbt повреждён (смещение 10): файл комментариев короче "
                        "своего заголовка")},
        {"a pointer off an entry",
         [&](const QString& dir) {
             QByteArray bytes = bytesOf(memoPath(dir));
             bytes[512] = '\0'; // the first entry's mark
             writeBytes(memoPath(dir), bytes);
         },
         nullptr, QStringLiteral("Файл discs.dbt повреждён (запись 1 таблицы discs.dbf)")},
        {"gone before a command", nullptr,
         [&](ProgramFixture& p, const QString& dir) {
             QFile::remove(memoPath(dir));
             addWithComment(p);
         },
         QStringLiteral("Не найден файл комментариев discs.dbt таблицы discs.dbf")},
    };
    for (const MemoCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFixture p;
        const QString folder = p.folder.catalogueDir();
        p.folder.createCatalogue(QStringLiteral("discs.dbf"), discs(2));
        p.folder.createCatalogue(QStringLiteral("other.dbf"), discs(6));
        p.folder.useCatalogue(QStringLiteral("discs.dbf"));
        if (c.damage)
            c.damage(folder);
        p.start();
        if (c.command) {
            p.prompter.clear();
            p.prompter.allowErrors(true);
            c.command(p, folder);
        }

        // What the user is told (the clear's own question aside).
        std::vector<Asked> told;
        for (const Asked& a : p.prompter.asked()) {
            if ((a.kind == Asked::Kind::Message || a.kind == Asked::Kind::Error) &&
                a.buttons == MessageButtons::Ok)
                told.push_back(a);
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].caption, QStringLiteral("Файл комментариев"));
        EXPECT_TRUE(told[0].text.startsWith(c.text)) << told[0].text.toStdString();
        EXPECT_FALSE(p.ended());
    }
}

// A catalogue renamed outside Korvel: its memo file still names the old
// table, yet it is the catalogue's own, so it opens as usual and takes changes.
TEST_F(DamagedCatalogueWindow, ARenamedCatalogueOpensAsUsualAndTakesChanges)
{
    program.folder.createCatalogue(QStringLiteral("old.dbf"), discs(3));
    ASSERT_TRUE(
        QFile::rename(dir() + QStringLiteral("old.dbf"), dir() + QStringLiteral("discs.dbf")));
    ASSERT_TRUE(
        QFile::rename(dir() + QStringLiteral("old.dbt"), dir() + QStringLiteral("discs.dbt")));
    program.folder.useCatalogue(QStringLiteral("discs.dbf"));

    program.start();

    EXPECT_TRUE(program.prompter.messageTexts().isEmpty())
        << program.prompter.messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(program.main().mainQuery().rowCount(), 3);
    addWithComment(program);
    EXPECT_TRUE(program.prompter.errorTexts().isEmpty())
        << program.prompter.errorTexts().join(u'\n').toStdString();
    const QStringList titles = titlesOf(dir(), QStringLiteral("discs.dbf"));
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(titles[0], QStringLiteral("Диск 1|комментарий 1"));
    EXPECT_EQ(titles[3], QStringLiteral("Новый|с царапиной"));
}
