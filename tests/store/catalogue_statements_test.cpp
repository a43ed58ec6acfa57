// SPDX-License-Identifier: GPL-3.0-or-later
// The record commands' statements as data: each case is the values a command
// gathers and the exact text it must hand to the store.
#include <gtest/gtest.h>

#include "store/CatalogueStatements.h"
#include "store/ReturnDecision.h"
#include "store/engine/ShortDate.h"

namespace korvel::records {
namespace {

// Named as a table file, since each expected statement puts this text straight after from, into or
// update.
const QString T = QStringLiteral("discs.dbf");
// The expected texts spell these two dates as 19.12.2024 and 05.01.2025, so a swapped day and
// month or a lost leading zero breaks the match.
const QDate Today(2024, 12, 19);
const QDate Due(2025, 1, 5);

// Date literals in the statements follow the short date format, so the expected texts hold only
// while it is pinned to dd.MM.yyyy. The ReturnDecision and TypeChoices tests handle no dates and
// do without this fixture.
class RecordStatements : public ::testing::Test
{
protected:
    void SetUp() override { ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy")); }
    // The format is set outside the fixture object, so without this call it would carry over into
    // later tests of the same process.
    void TearDown() override { ShortDate::setFormatForTesting(QString()); }
};

struct InsertCase
{
    std::optional<QDate> returnBy;
    QString comment;
    const char* expected;
};

// The return date and the comment are optional independently, which gives four forms. A missing
// one drops both its column and its value from the insert, while the empty genre stays in the list
// as ''. Both apostrophes of the title must come out doubled.
TEST_F(RecordStatements, InsertFormFollowsReturnDateAndComment)
{
    const InsertCase cases[] = {
        {Due, QString(),
         "insert into discs.dbf (nam, typ, gen, own, wher, dat, dat2) values('Rock''n''Roll', "
         "'Музыка', '', 'Анна', 'Борис', '19.12.2024', '05.01.2025')"},
        {Due, QStringLiteral("it's scratched"),
         "insert into discs.dbf (nam, typ, gen, own, wher, dat, dat2, comm) "
         "values('Rock''n''Roll', "
         "'Музыка', '', 'Анна', 'Борис', '19.12.2024', '05.01.2025', 'it''s scratched')"},
        {std::nullopt, QString(),
         "insert into discs.dbf (nam, typ, gen, own, wher, dat) values('Rock''n''Roll', "
         "'Музыка', '', 'Анна', 'Борис', '19.12.2024')"},
        {std::nullopt, QStringLiteral("x"),
         "insert into discs.dbf (nam, typ, gen, own, wher, dat, comm) values('Rock''n''Roll', "
         "'Музыка', '', 'Анна', 'Борис', '19.12.2024', 'x')"},
    };
    for (const auto& c : cases) {
        // Values go in by position, in the same order as the columns nam to comm. Neighbouring
        // texts share one type, so a swap would still compile; it shows up because each text here
        // is different.
        const NewDisc disc{QStringLiteral("Rock'n'Roll"),
                           QStringLiteral("Музыка"),
                           QString(),
                           QStringLiteral("Анна"),
                           QStringLiteral("Борис"),
                           Today,
                           c.returnBy,
                           c.comment};
        EXPECT_EQ(insertDisc(T, disc), QString::fromUtf8(c.expected));
    }
}

struct UpdateCase
{
    std::optional<QDate> returnBy;
    QString comment;
    // Whether the record held a comment before the edit, which decides if an empty comment has to
    // be written.
    bool hadComment;
    // Only the end of the statement, from dat2 on; the part before it is the same for all cases.
    const char* rest;
};

// Unlike the insert, the update names dat2 in every case and writes NULL when there is no return
// date, so an old date is cleared. The comment is left out only when it is empty and there was
// none before: empty with hadComment true gives comm='', empty with hadComment false gives no comm
// at all.
TEST_F(RecordStatements, UpdateFormFollowsReturnDateCommentAndHadComment)
{
    const UpdateCase cases[] = {
        {Due, QStringLiteral("new"), false, ", dat2='05.01.2025', comm='new' where nam='O''Hara'"},
        {Due, QStringLiteral("new"), true, ", dat2='05.01.2025', comm='new' where nam='O''Hara'"},
        {Due, QString(), true, ", dat2='05.01.2025', comm='' where nam='O''Hara'"},
        {Due, QString(), false, ", dat2='05.01.2025' where nam='O''Hara'"},
        {std::nullopt, QStringLiteral("new"), false, ", dat2=NULL, comm='new' where nam='O''Hara'"},
        {std::nullopt, QStringLiteral("new"), true, ", dat2=NULL, comm='new' where nam='O''Hara'"},
        {std::nullopt, QString(), true, ", dat2=NULL, comm='' where nam='O''Hara'"},
        {std::nullopt, QString(), false, ", dat2=NULL where nam='O''Hara'"},
    };
    const QString head = QStringLiteral("update discs.dbf set nam='Новое', typ='Игры', gen='RPG', "
                                        "own='Анна', wher='Анна', dat='19.12.2024'");
    for (const auto& c : cases) {
        EditedDisc disc;
        // The key goes into the where clause and the title into the set list, so two different
        // texts prove that the row is sought by its old title.
        disc.key = QStringLiteral("O'Hara");
        disc.title = QStringLiteral("Новое");
        disc.type = QStringLiteral("Игры");
        disc.genre = QStringLiteral("RPG");
        disc.owner = disc.user = QStringLiteral("Анна");
        disc.recorded = Today;
        disc.returnBy = c.returnBy;
        disc.comment = c.comment;
        disc.hadComment = c.hadComment;
        EXPECT_EQ(updateDisc(T, disc), head + QString::fromUtf8(c.rest));
    }
}

TEST_F(RecordStatements, LookupGiveReturnAndDelete)
{
    // The statements are built while this table is initialised, after SetUp has pinned the date
    // format. At namespace scope they would be built before it. Giving without a date and
    // returning yield the same form with dat2=NULL, and an empty title still gets its where
    // clause, so the delete never becomes one for the whole table.
    const std::pair<QString, const char*> cases[] = {
        {distinctValues(T, QStringLiteral("wher")), "select distinct wher from discs.dbf"},
        {titleCount(T, QStringLiteral("It's")),
         "select count (1) from discs.dbf where nam = 'It''s'"},
        {giveDisc(T, QStringLiteral("It's"), QStringLiteral("D'Artagnan"), Today, Due),
         "update discs.dbf set dat='19.12.2024', dat2='05.01.2025', wher='D''Artagnan' where "
         "nam='It''s'"},
        {giveDisc(T, QStringLiteral("It's"), QStringLiteral("Борис"), Today, std::nullopt),
         "update discs.dbf set dat='19.12.2024', dat2=NULL, wher='Борис' where nam='It''s'"},
        {returnDisc(T, QStringLiteral("It's"), QStringLiteral("Анна"), Today),
         "update discs.dbf set dat='19.12.2024', dat2=NULL, wher='Анна' where nam='It''s'"},
        {deleteDisc(T, QStringLiteral("It's")), "delete from discs.dbf where nam='It''s'"},
        {deleteDisc(T, QString()), "delete from discs.dbf where nam=''"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, QString::fromUtf8(expected));
}

// Two comparisons explain every row. If the holder is the owner, the user being that person gives
// AlreadyYours, anyone else AtOwners. If the disc is away, the owner as user gives OwnComesBack,
// anyone else BackToOwner, even when a third person holds it, as with Борис, Вера, Анна.
TEST(ReturnDecision, ByOwnerHolderAndUser)
{
    struct Case
    {
        const char* owner;
        const char* holder;
        const char* user;
        ReturnCase expected;
    };
    const Case cases[] = {
        {"Анна", "Анна", "Анна", ReturnCase::AlreadyYours},
        {"Борис", "Борис", "Анна", ReturnCase::AtOwners},
        {"Борис", "Анна", "Анна", ReturnCase::BackToOwner},
        {"Борис", "Вера", "Анна", ReturnCase::BackToOwner},
        {"Анна", "Вера", "Анна", ReturnCase::OwnComesBack},
        // Letter case makes a different person.
        {"анна", "Анна", "Анна", ReturnCase::BackToOwner},
        {"Анна", "анна", "Анна", ReturnCase::OwnComesBack},
        {"Анна", "Анна", "анна", ReturnCase::AtOwners},
        // The empty view: owner and holder both empty.
        {"", "", "unknown", ReturnCase::AtOwners},
    };
    for (const auto& c : cases)
        EXPECT_EQ(returnCaseFor(QString::fromUtf8(c.owner), QString::fromUtf8(c.holder),
                                QString::fromUtf8(c.user)),
                  c.expected)
            << c.owner << " / " << c.holder << " / " << c.user;
}

} // namespace
} // namespace korvel::records

namespace korvel::records {
namespace {

// The table's own types come first in their own order, then the fixed ones not yet present. In the
// last case «игры» and «Видео» suppress two of the five, leaving Софт, Музыка and Аудио CD. Whole
// names are compared: CD in the table does not hide Аудио CD.
TEST(TypeChoices, TheTablesTypesThenTheFilterTypesItLacks)
{
    const struct
    {
        QStringList table;
        QStringList offered;
    } cases[] = {
        {{}, {"Игры", "Софт", "Видео", "Музыка", "Аудио CD"}},
        {{"CD", "DVD"}, {"CD", "DVD", "Игры", "Софт", "Видео", "Музыка", "Аудио CD"}},
        // One spelling of a type is enough, whatever its letter case.
        {{"Видео", "игры", "Мультфильм"},
         {"Видео", "игры", "Мультфильм", "Софт", "Музыка", "Аудио CD"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typeChoices(c.table), c.offered) << c.table.join(',').toStdString();
}

} // namespace
} // namespace korvel::records
