// Ordering under every locale a user may run Korvel in: the locale's
// collation with letter case second, also when the locale is plain C.

#include "store/engine/Connection.h"
#include "store/engine/MemoryFileSystem.h"
#include "store/engine/Query.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace korvel {
namespace {

class CollationTest : public ::testing::TestWithParam<QLocale::Language>
{
protected:
    void SetUp() override
    {
        saved_ = QLocale();
        QLocale::setDefault(QLocale(GetParam()));
        files_->addFolder(QStringLiteral("/db/"));
        connection_.setConnectionText(Connection::connectionTextFor(QStringLiteral("/db/")));
        run(QStringLiteral("create table d.dbf (NAM char(100), GEN char(100))"));
        for (const char* title : {"Мир", "мастер", "мир", "Мастер", "Ёлка", "ель"})
            run(QStringLiteral("insert into d.dbf (nam, gen) values('%1', '%1')")
                    .arg(QString::fromUtf8(title)));
    }
    void TearDown() override { QLocale::setDefault(saved_); }

    void run(const QString& statement)
    {
        Query query(connection_);
        query.addLine(statement);
        query.execute();
    }

    QStringList column(const QStringList& lines, const QString& name)
    {
        Query query(connection_);
        for (const QString& line : lines)
            query.addLine(line);
        query.open();
        QStringList values;
        for (query.first(); !query.eof(); query.next())
            values << query.field(name);
        return values;
    }

    QLocale saved_;
    std::shared_ptr<MemoryFileSystem> files_ = std::make_shared<MemoryFileSystem>();
    Connection connection_{files_};
};

TEST_P(CollationTest, OrderByPutsLetterCaseSecond)
{
    const QStringList sorted =
        column({QStringLiteral("select * from d.dbf"), QStringLiteral("order by nam")},
               QStringLiteral("nam"));
    // A small and a capital of the same word stand together; ё sorts with е.
    EXPECT_EQ(sorted, QStringList({QStringLiteral("Ёлка"), QStringLiteral("ель"),
                                   QStringLiteral("мастер"), QStringLiteral("Мастер"),
                                   QStringLiteral("мир"), QStringLiteral("Мир")}));
}

TEST_P(CollationTest, DistinctFollowsTheSameOrder)
{
    const QStringList distinct =
        column({QStringLiteral("select distinct gen from d.dbf")}, QStringLiteral("gen"));
    EXPECT_EQ(distinct.indexOf(QStringLiteral("мастер")) + 1,
              distinct.indexOf(QStringLiteral("Мастер")));
}

INSTANTIATE_TEST_SUITE_P(Locales, CollationTest,
                         ::testing::Values(QLocale::C, QLocale::Russian, QLocale::English),
                         [](const auto& info) {
                             return QLocale::languageToCode(info.param).toStdString();
                         });

} // namespace
} // namespace korvel
