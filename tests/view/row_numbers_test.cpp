// SPDX-License-Identifier: GPL-3.0-or-later
// The «#» column shows every row number whole, in any cell font, and in a
// colour that reads on the grid's background whatever the palette.

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

#include "shell/Tmain.h"
#include "support/ProgramFixture.h"
#include "ui/SystemColors.h"
#include "view/CatalogueGrid.h"
#include "view/CatalogueModel.h"

namespace korvel::test {
namespace {

// Checks that the number column is wide enough for the largest row number and that the digits
// stand out from the background. The fixture starts the whole program on a generated catalogue,
// whose size decides how many digits the column needs, and each test that uses the grid calls that
// start first. The colour rule is checked twice: directly, on fixed colours, and in pixels grabbed
// from a grid with a dark palette.
std::vector<DiscRow> numberedDiscs(int count)
{
    std::vector<DiscRow> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({QStringLiteral("Диск %1").arg(i),
                        QStringLiteral("Игры"),
                        {},
                        QStringLiteral("Я"),
                        QStringLiteral("Я"),
                        QDate(2024, 5, 2),
                        {},
                        {}});
    return rows;
}

class RowNumbers : public ::testing::Test
{
protected:
    // The catalogue must exist and be named in the settings before the program starts. A failed
    // ASSERT returns from this helper only, not from the test that called it.
    void start(int discs)
    {
        program.folder.createCatalogue(QStringLiteral("discs.dbf"), numberedDiscs(discs));
        program.folder.useCatalogue(QStringLiteral("discs.dbf"));
        program.start();
        ASSERT_TRUE(program.state.loaded());
    }
    CatalogueGrid& grid() { return *program.main().grid; }

    ProgramFixture program;
};

TEST_F(RowNumbers, TheWidestNumberFitsInAnyCellFont)
{
    start(300);
    for (const int points : {8, 14, 24}) {
        SCOPED_TRACE(points);
        QFont font = grid().catalogue()->cellFont(1);
        font.setPointSize(points);
        grid().catalogue()->setCellFont(font);
        // 300 rows make "300" the last number. The column must hold that text in the font just set
        // plus three pixels; a wider column passes as well.
        const int needed = QFontMetrics(font).horizontalAdvance(QStringLiteral("300")) + 3;
        EXPECT_GE(grid().columnWidth(CatalogueModel::NumberColumn), needed);
    }
    // Widths set again (a resize, the stored fractions) keep the numbers whole.
    auto widths = grid().columnWidths();
    widths[CatalogueModel::NumberColumn] = 10;
    grid().setColumnWidths(widths);
    // The loop has left the 24 point font set, so the need is measured anew for it, and the column
    // must come out at least that wide despite the 10 written above.
    const int needed =
        QFontMetrics(grid().catalogue()->cellFont(0)).horizontalAdvance(QStringLiteral("300")) + 3;
    EXPECT_GE(grid().columnWidth(CatalogueModel::NumberColumn), needed);
}

TEST(ReadableColours, ANumberColourThatDoesNotReadOnTheBackgroundGivesWay)
{
    // By the usual luminance formula this blue has a contrast of about 5.3 on white, but only 2.7
    // on the dark grid, 3.0 on navy and 1.3 on grey. With a limit of 4.5 it is kept on white
    // alone, and elsewhere the text colour steps in.
    const QColor blue(49, 105, 197);
    const struct
    {
        const char* name;
        QColor background;
        QColor text;
        bool keepsBlue;
    } cases[] = {
        {"white grid", Qt::white, Qt::black, true},
        {"dark grid", QColor(0x2a, 0x2a, 0x2a), QColor(0xe0, 0xe0, 0xe0), false},
        {"navy grid", QColor(0, 0, 128), Qt::white, false},
        {"grey grid, dark text", QColor(0x80, 0x80, 0x80), Qt::black, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor chosen = readableOn(blue, c.background, {c.text});
        EXPECT_GE(contrastRatio(chosen, c.background), 4.5);
        EXPECT_EQ(chosen == blue, c.keepsBlue);
    }
    // Pins the scale of the ratio: (1 + 0.05) / (0 + 0.05) = 21 for white against black.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
}

TEST_F(RowNumbers, NumbersReadOnADarkPalette)
{
    start(3);
    QPalette dark = grid().palette();
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    grid().setPalette(dark);
    QFont big = grid().catalogue()->cellFont(0);
    big.setPointSize(20);
    grid().catalogue()->setCellFont(big);
    // A selected or current cell may be painted in highlight colours, which would spoil a
    // comparison with the Base colour.
    grid().clearSelection();
    grid().setCurrentIndex(QModelIndex());
    processEvents();
    // Row 2 is not the current row: the best-read pixel of its number.
    const QRect cell =
        grid().visualRect(grid().catalogue()->index(1, CatalogueModel::NumberColumn));
    // The cell is cut in from its edges so that grid lines do not count as digit pixels.
    const QImage picture = grid().viewport()->grab(cell.adjusted(1, 1, -2, -2)).toImage();
    const QColor background = dark.color(QPalette::Base);
    // 1.0 is the ratio of a colour to itself and the lowest there is, so a cell with no visible
    // digits stays at it and fails.
    double best = 1.0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            best = std::max(best, contrastRatio(picture.pixelColor(x, y), background));
    // Smoothed edges of the digits are blends with the background, so the best pixel is judged,
    // not the average. The 20 point font makes strokes thick enough to contain the full colour.
    EXPECT_GE(best, 4.5);
}

} // namespace
} // namespace korvel::test
