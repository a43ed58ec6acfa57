// SPDX-License-Identifier: GPL-3.0-or-later
// The view service: what the grid is shown, and how often its rows are read.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <vector>

#include "store/CatalogueFixture.h"
#include "store/CatalogueView.h"

namespace korvel {
namespace {

using fixture::Discs;

// Each test gets a fresh catalogue in its own folder and two records of what the view did: labels
// grows by one per long-work call, which is how the tests count reads, and events lists what the
// rows' observer was told.
class CatalogueViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running without a folder.
        ASSERT_TRUE(dir.isValid());
        fixture::connectTo(connection, fixture::folderOf(dir));
        fixture::makeCurrentCatalogue(connection);
        // The work has to run inside this call, because the tests look at the rows as soon as
        // show() or refresh() returns.
        view.setLongWorkCall([this](const QString& label, const std::function<void()>& work) {
            labels.push_back(label);
            work();
        });
        view.rows().setObserver([this](Query::Event event) { events.push_back(event); });
    }

    ViewStatement all() const { return {{QStringLiteral("select * from ") + Discs}, std::nullopt}; }
    ViewStatement sortedByTitle() const
    {
        return {{QStringLiteral("select * from ") + Discs, QStringLiteral("order by nam")},
                std::nullopt};
    }

    // Reads cells by row number, counted from 0, instead of moving the current row, so a test can
    // still check position() afterwards. Positions count from 1.
    QStringList titles()
    {
        QStringList found;
        Query& rows = view.rows();
        for (int row = 0; row < rows.rowCount(); ++row)
            found << rows.value(row, rows.columnIndex(QStringLiteral("NAM")));
        return found;
    }

    // Declared first, so the folder is removed only after the view and the connection are gone.
    QTemporaryDir dir;
    Connection connection;
    CatalogueView view{connection};
    std::vector<QString> labels;
    std::vector<Query::Event> events;
};

TEST_F(CatalogueViewTest, ARefreshAfterAWriteShowsTheChangeWithoutEmptyingTheGridFirst)
{
    view.show(all(), QStringLiteral("Загрузка базы данных..."));
    ASSERT_EQ(titles(), (QStringList{"Альбом", "Фильм", "Длинный"}));
    // Drops the events of the first show, so that only those of the refresh are compared. The
    // labels are kept, hence the expected two: one show and one refresh.
    events.clear();

    fixture::exec(connection, QStringLiteral("insert into discs.dbf (NAM) values('Новый')"));
    view.refresh();

    EXPECT_EQ(titles(), (QStringList{"Альбом", "Фильм", "Длинный", "Новый"}));
    // One replacement of the rows: a Closed in between would show an empty grid.
    EXPECT_EQ(events, (std::vector<Query::Event>{Query::Event::Opened}));
    // The rows were read through the long-work call, as every view is.
    EXPECT_EQ(labels.size(), 2U);
}

TEST_F(CatalogueViewTest, ARefreshKeepsTheFilterSortAndCurrentRow)
{
    view.show(sortedByTitle(), {});
    // Sorted by title the rows are Альбом, Длинный, Фильм, so position 2 is Длинный.
    view.rows().moveTo(2);
    ASSERT_EQ(view.rows().field(QStringLiteral("NAM")), QStringLiteral("Длинный"));

    // The new title sorts last, so position 2 is still the same disc after the refresh.
    fixture::exec(connection, QStringLiteral("insert into discs.dbf (NAM) values('Яблоко')"));
    view.refresh();

    EXPECT_EQ(titles(), (QStringList{"Альбом", "Длинный", "Фильм", "Яблоко"}));
    EXPECT_EQ(view.rows().position(), 2);
}

TEST_F(CatalogueViewTest, ARefreshOnAShrunkViewGoesToTheFirstRow)
{
    view.show(all(), {});
    // The third and last row, which the delete then removes: position 3 no longer exists among two
    // rows, and the view falls back to 1.
    view.rows().moveTo(3);
    fixture::exec(connection, QStringLiteral("delete from discs.dbf where nam='Длинный'"));
    view.refresh();
    EXPECT_EQ(titles(), (QStringList{"Альбом", "Фильм"}));
    EXPECT_EQ(view.rows().position(), 1);
}

TEST_F(CatalogueViewTest, GoingBackToARecentViewReadsNothingUntilTheTableChanges)
{
    view.show(all(), {});
    // Held to compare with the result after the third show, which must be this one and not an
    // equal copy read again.
    const auto firstRows = view.rows().result();
    view.show(sortedByTitle(), {});
    view.show(all(), {});
    EXPECT_EQ(view.rows().result(), firstRows);
    EXPECT_EQ(labels.size(), 2U); // the third view took the kept rows

    fixture::exec(connection, QStringLiteral("insert into discs.dbf (NAM) values('Новый')"));
    // This view was also read before the insert, so its kept rows are out of date and a third read
    // is due.
    view.show(sortedByTitle(), {});
    EXPECT_EQ(labels.size(), 3U);
    EXPECT_EQ(titles().size(), 4);
}

// The earlier good view must not stay on screen under a failed statement: the rows end up closed,
// and the observer hears Closed last.
TEST_F(CatalogueViewTest, AFailedViewLeavesTheGridEmptyAndSaysWhy)
{
    view.show(all(), {});
    ViewStatement missing{{QStringLiteral("select * from missing.dbf")}, std::nullopt};
    EXPECT_THROW(view.show(missing, {}), StoreError);
    EXPECT_FALSE(view.rows().isOpen());
    EXPECT_EQ(events.back(), Query::Event::Closed);
}

} // namespace
} // namespace korvel
