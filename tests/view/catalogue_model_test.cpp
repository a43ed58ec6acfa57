// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "store/engine/Connection.h"
#include "store/engine/Query.h"
#include "store/engine/ShortDate.h"
#include "support/TempProgramFolder.h"
#include "ui/AppState.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

namespace korvel {
namespace {

using test::DiscRow;

// Checks the catalogue view's model and grid against a real table of three discs, without the main
// window. The observer set in SetUp() passes each query event to the model and then to the grid,
// so opening, moving or closing the query shows in both; the other way round, choosing a cell in
// the grid moves the query. SetUp() only connects, so a test calls open() to get rows. Members are
// declared in the order they need one another: connection, query, state, grid, then the model
// taken from the grid.
class CatalogueModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShortDate::setFormatForTesting(QStringLiteral("dd.MM.yyyy"));
        folder.createCatalogue(QStringLiteral("discs.dbf"), {{QStringLiteral("Doom"),
                                                              QStringLiteral("Игры"),
                                                              QStringLiteral("Шутер"),
                                                              QStringLiteral("Я"),
                                                              QStringLiteral("Анна"),
                                                              {2024, 5, 1},
                                                              {2024, 6, 2},
                                                              {}},
                                                             {QStringLiteral("Word"),
                                                              QStringLiteral("Софт"),
                                                              {},
                                                              QStringLiteral("Я"),
                                                              QStringLiteral("Я"),
                                                              {2024, 5, 2},
                                                              {},
                                                              QStringLiteral("офис")},
                                                             {QStringLiteral("Abba"),
                                                              QStringLiteral("Музыка"),
                                                              QStringLiteral("Поп"),
                                                              QStringLiteral("Борис"),
                                                              QStringLiteral("Я"),
                                                              {2024, 5, 3},
                                                              {},
                                                              {}}});
        connection.setConnectionText(Connection::connectionTextFor(folder.catalogueDir()));
        connection.connect();
        // Set by hand, as no program runs here to do it. The row numbers in column 0 depend on it.
        state.catalogue = CatalogueState::Open;
        // The model hears each event first, so that it already reflects the new result when the
        // grid looks for its current row.
        query.setObserver([this](Query::Event event) {
            model.queryEvent(event);
            grid.queryEvent(event);
        });
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so the query outlives the grid and the model.
        // Without the observer, an event sent that late cannot reach them.
        query.setObserver({});
        ShortDate::setFormatForTesting(QString());
    }

    // Can be called repeatedly in one test: each call replaces the statement and its result. The
    // order is a whole clause, such as "order by nam", added as a second line.
    void open(const QString& order = {})
    {
        query.close();
        query.clearLines();
        query.addLine(QStringLiteral("select * from discs.dbf"));
        if (!order.isEmpty())
            query.addLine(order);
        query.open();
    }
    QString cell(int row, int column) { return model.index(row, column).data().toString(); }

    test::TempProgramFolder folder;
    Connection connection;
    Query query{connection};
    AppState state;
    CatalogueGrid grid{query, state};
    CatalogueModel& model = *grid.catalogue();
    // Watches the model's indexes and signals throughout each test. In Fatal mode a broken model
    // contract ends the test program at once instead of failing one expectation.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(CatalogueModelTest, EightColumnsOfTheViewWithRowNumbers)
{
    EXPECT_EQ(model.rowCount(), 0); // nothing open yet
    open();
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 8);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((QStringList{cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4), cell(0, 5),
                           cell(0, 6), cell(0, 7)}),
              (QStringList{"1", "Doom", "Игры", "Шутер", "Я", "Анна", "01.05.2024", "02.06.2024"}));
    EXPECT_EQ(cell(1, 3), QString()); // no genre
    EXPECT_EQ(cell(1, 7), QString()); // no return date
    EXPECT_EQ(cell(2, 0), QStringLiteral("3"));

    // Renumbered in the order of a new sort.
    open(QStringLiteral("order by nam"));
    // By title the order is Abba, Doom, Word. Abba was number 3 in file order and is number 1 now,
    // so the numbers follow the position in the result, not the record.
    EXPECT_EQ(cell(0, 1), QStringLiteral("Abba"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));

    // No numbers without a catalogue; an empty result draws none either.
    state.catalogue = CatalogueState::NoneLoaded;
    // The query is still open with its three rows; the state alone blanks the number, with no
    // query event in between.
    EXPECT_EQ(cell(0, 0), QString());
    state.catalogue = CatalogueState::Open;
    query.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(CatalogueModelTest, AlignmentsFontsAndTitles)
{
    open();
    auto alignment = [&](int column) {
        return model.index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_EQ(alignment(1), Qt::AlignLeft | Qt::AlignVCenter);
    // Streaming the column into the expectation tells which one failed.
    for (int column : {0, 2, 3, 4, 5, 6, 7})
        EXPECT_EQ(alignment(column), Qt::AlignCenter) << column;
    auto font = [&](int column) {
        return model.index(0, column).data(Qt::FontRole).value<QFont>();
    };
    // Before setCellFont() the columns differ: 0 and 4 use one family, 5 another. The end of this
    // test checks that one call gives columns 0 and 6 the same font.
    EXPECT_EQ(font(0).family(), QStringLiteral("Verdana"));
    EXPECT_EQ(font(4).family(), QStringLiteral("Verdana"));
    EXPECT_EQ(font(5).family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(font(7).pixelSize(), 11);
    EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(49, 105, 197));
    const QFont title = model.headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(title.bold() && title.italic());
    EXPECT_EQ(title.pixelSize(), 9);

    // The spy is created just before setTitle(), so its count of 1 belongs to that call alone.
    QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
    model.setTitle(2, QStringLiteral("Тип *"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Тип *"));
    EXPECT_EQ(header.count(), 1);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    QFont table(QStringLiteral("Arial"));
    table.setPixelSize(14);
    model.setCellFont(table);
    EXPECT_EQ(font(0).family(), QStringLiteral("Arial"));
    EXPECT_EQ(font(6).family(), QStringLiteral("Arial"));
}

TEST_F(CatalogueModelTest, TheGridAndTheDataSetShareTheCurrentRow)
{
    open();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    // The query counts rows from 1 and the grid from 0: moveTo(3) makes grid row 2 current, and
    // choosing grid row 1 below gives position 2.
    query.moveTo(3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(model.index(1, 4));
    EXPECT_EQ(query.position(), 2);
    EXPECT_EQ(query.field(QStringLiteral("NAM")), QStringLiteral("Word"));
    // The position is 2 at this point, so row 0 afterwards shows a reset and not a leftover.
    open(QStringLiteral("order by own"));
    EXPECT_EQ(grid.currentIndex().row(), 0); // a new result starts at its first row
    query.close();
    EXPECT_FALSE(grid.currentIndex().isValid());
}

// The row number is drawn right-aligned, 3 pixels in from the cell's right edge.
TEST_F(CatalogueModelTest, RowNumbersAreDrawnAtTheRightOfTheirCell)
{
    open();
    grid.resize(400, 200);
    grid.setColumnWidth(0, 40);
    grid.show();
    // Opening made row 0 current. With the selection cleared, no highlight colour can be taken for
    // the ink of a number.
    grid.clearSelection();
    const QRect cell = grid.visualRect(model.index(2, 0)); // an unselected row
    // Returns the leftmost and rightmost pixel columns of the cell that hold number-coloured ink,
    // taken from a fresh picture of the viewport.
    auto inkColumns = [&] {
        const QImage picture = grid.viewport()->grab().toImage();
        // Starting values beyond both ends, so the first hit replaces them. If nothing is drawn,
        // right stays -1, which the checks below read as "no number".
        int left = cell.right() + 1, right = -1;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor c = picture.pixelColor(x, y);
                // The number colour (49, 105, 197) passes, as 197 > 109. White fails, as 255 > 315
                // is false, and so do black and any grey. A half blend with white, about (152,
                // 180, 226), still passes, so softened glyph edges count as ink.
                if (c.blue() > c.red() + 60) { // the blue of the number font
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        return std::pair{left, right};
    };
    const auto [left, right] = inkColumns();
    ASSERT_GE(right, 0) << "no number drawn";
    // For a cell spanning x = 0 to 39, the ink has to start beyond 20 and end between 33 and 37.
    // The range leaves room for the blank margin a digit carries on its right side.
    EXPECT_GT(left, cell.left() + cell.width() / 2);
    EXPECT_LE(right, cell.right() - 2);
    EXPECT_GE(right, cell.right() - 6);

    state.catalogue = CatalogueState::NoneLoaded; // no catalogue: no numbers
    grid.viewport()->update();
    EXPECT_LT(inkColumns().second, 0);
}

// A larger table font makes the rows taller, so a date is not cut to «20.12....»;
// a smaller one makes them short again. The title row follows its own font.
TEST_F(CatalogueModelTest, RowsAndTitlesAreAsTallAsTheirFonts)
{
    open();
    grid.resize(900, 400);
    grid.show();
    // The second 8 comes after 20 on purpose: rows that only ever grew would pass the first three
    // sizes and then break the upper limit below.
    for (const int points : {8, 14, 20, 8}) {
        SCOPED_TRACE(points);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(points);
        model.setCellFont(font);
        QFont title = font;
        title.setBold(true);
        model.setTitleFont(title);
        // Lets pending layout work run before the heights are read.
        QCoreApplication::processEvents();
        const int textHeight = QFontMetrics(font).height();
        // Each row needs at least 4 pixels more than the text, and row 0 at most 10 more: for text
        // 20 pixels high, that is 24 to 30.
        for (int row = 0; row < model.rowCount(); ++row)
            EXPECT_GE(grid.rowHeight(row), textHeight + 4) << row;
        EXPECT_LE(grid.rowHeight(0), textHeight + 10);
        // Measured with the bold title font, since the header takes its height from that and not
        // from the cell font.
        EXPECT_GE(grid.horizontalHeader()->height(), QFontMetrics(title).height() + 4);
    }
}

} // namespace
} // namespace korvel
