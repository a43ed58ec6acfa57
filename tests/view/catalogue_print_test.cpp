// SPDX-License-Identifier: GPL-3.0-or-later
// The print layout on its own: the columns fill the page's width whatever the
// table holds, and a page too narrow for the texts wraps them rather than
// cutting or overlapping them.

#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>

#include "view/CataloguePrint.h"

using namespace korvel;

namespace {

TextTable tableWith(const QString& title, const QString& comment)
{
    TextTable table;
    table.titles =
        QStringList{QStringLiteral("#"), QStringLiteral("Название CD"), QStringLiteral("Тип"),
                    QStringLiteral("Дата записи"), QStringLiteral("Комментарий")};
    table.rows << QStringList{QStringLiteral("1"), title, QStringLiteral("Видео"),
                              QStringLiteral("15.05.2024"), comment};
    return table;
}

double paintWidth(QPdfWriter& writer)
{
    return writer.pageLayout().paintRectPixels(writer.resolution()).width();
}

struct Page
{
    QPageLayout::Orientation orientation;
    const char* name;
};

class PrintLayout : public ::testing::TestWithParam<Page>
{
protected:
    std::vector<double> widthsFor(const TextTable& table, int* pages = nullptr)
    {
        QPdfWriter writer(dir.filePath(QStringLiteral("out.pdf")));
        writer.setResolution(300);
        writer.setPageOrientation(GetParam().orientation);
        CataloguePrint layout(table, QStringLiteral("Каталог дисков «discs»"));
        const int printed = layout.print(writer);
        EXPECT_GE(printed, 1);
        if (pages)
            *pages = printed;
        width = paintWidth(writer);
        return layout.columnWidths();
    }

    QTemporaryDir dir;
    double width = 0;
};

} // namespace

TEST_P(PrintLayout, ShortTextsAreSpreadOverThePage)
{
    const std::vector<double> widths = widthsFor(tableWith(QStringLiteral("Doom"), QString()));
    ASSERT_EQ(widths.size(), 5u);
    EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), width, 1.0);
}

TEST_P(PrintLayout, LongTextsShareThePageAndShortColumnsKeepTheirWords)
{
    const QString longTitle = QStringLiteral("Очень длинное название ").repeated(12);
    const QString longComment = QStringLiteral("комментарий без конца ").repeated(80);
    int pages = 0;
    const std::vector<double> widths = widthsFor(tableWith(longTitle, longComment), &pages);
    ASSERT_EQ(widths.size(), 5u);
    EXPECT_NEAR(std::accumulate(widths.begin(), widths.end(), 0.0), width, 1.0);
    EXPECT_EQ(pages, 1);
    // Neither long column takes the page: the date keeps room for itself.
    EXPECT_LT(widths[1], width * 0.5);
    EXPECT_LT(widths[4], width * 0.5);

    // The date is not broken inside; the long texts are all there.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QProcess process;
    process.start(pdftotext, {QStringLiteral("-raw"), dir.filePath(QStringLiteral("out.pdf")),
                              QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(60000));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString text =
        QString::fromUtf8(process.readAllStandardOutput()).replace(spaces, QStringLiteral(" "));
    EXPECT_TRUE(text.contains(QStringLiteral(" 15.05.2024 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(longTitle.trimmed()));
    EXPECT_TRUE(text.contains(longComment.trimmed()));
}

INSTANTIATE_TEST_SUITE_P(Orientations, PrintLayout,
                         ::testing::Values(Page{QPageLayout::Portrait, "portrait"},
                                           Page{QPageLayout::Landscape, "landscape"}),
                         [](const auto& info) { return std::string(info.param.name); });
