// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLocale>
#include <gtest/gtest.h>

#include "shell/Tmain.h"
#include "support/ProgramFixture.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

namespace korvel::test {
namespace {

// A machine set to another language still shows Korvel's dates the Russian way.
class RussianDates : public ::testing::TestWithParam<QLocale>
{
protected:
    // Runs before the test body builds the program, so the foreign locale is already the default
    // when the window and its model are made.
    void SetUp() override { QLocale::setDefault(GetParam()); }
    // The default locale belongs to the whole process. Left foreign, it would carry over into
    // tests that run later in the same program.
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
};

TEST_P(RussianDates, TheGridShowsDayMonthYearWithPoints)
{
    ProgramFixture program;
    program.folder.createCatalogue(QStringLiteral("discs.dbf"), {{QStringLiteral("Ёжик в тумане"),
                                                                  QStringLiteral("Видео"),
                                                                  {},
                                                                  QStringLiteral("Я"),
                                                                  QStringLiteral("Анна"),
                                                                  {2026, 12, 20},
                                                                  {2027, 1, 5},
                                                                  {}}});
    program.folder.useCatalogue(QStringLiteral("discs.dbf"), QStringLiteral("Я"));
    program.start();
    ASSERT_TRUE(program.state.loaded());
    CatalogueModel& model = *program.main().grid->catalogue();
    ASSERT_EQ(model.rowCount(), 1);
    // Day 20 cannot be mistaken for a month, so a month-first format shows at once. The second
    // date, 5 January, checks the leading zeros and that day and month are not swapped.
    EXPECT_EQ(model.index(0, 6).data().toString().toStdString(), "20.12.2026");
    EXPECT_EQ(model.index(0, 7).data().toString().toStdString(), "05.01.2027");
}

INSTANTIATE_TEST_SUITE_P(Locales, RussianDates,
                         ::testing::Values(QLocale::c(),
                                           QLocale(QLocale::English, QLocale::UnitedStates)),
                         [](const auto& info) {
                             // GoogleTest wants plain letters and digits in these suffixes, so the
                             // underscore is taken out: en_US becomes enUS, and C stays as it is.
                             return info.param.name().replace(u'_', QString()).toStdString();
                         });

} // namespace
} // namespace korvel::test
