// SPDX-License-Identifier: GPL-3.0-or-later
// The labels of «Статистика»'s bars: a label that has the room is drawn
// whole, at every font size, the fractional sizes of scaled screens included.
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <gtest/gtest.h>

#include "info/StatisticsPicture.h"

namespace korvel {
namespace {

TEST(StatisticsLabels, TheWidestLabelIsNeverCutWhenTheColumnHasRoom)
{
    const std::vector<loans::Bar> bars = {{QStringLiteral("Видео"), 2},
                                          {QStringLiteral("Аудио CD"), 1},
                                          {QStringLiteral("Мультфильм"), 1},
                                          {QStringLiteral("Анна Константиновна"), 2}};
    int cut = 0;
    QStringList cases;
    for (int tenths = 70; tenths <= 200; tenths += 5) {
        QFont font;
        font.setPointSizeF(tenths / 10.0);
        const QFontMetricsF metrics(font);
        const int width = labelColumnWidth(metrics, bars, 10000);
        for (const loans::Bar& bar : bars) {
            if (metrics.elidedText(bar.label, Qt::ElideRight, width) != bar.label) {
                ++cut;
                cases << QStringLiteral("%1 pt: %2").arg(tenths / 10.0).arg(bar.label);
            }
        }
    }
    EXPECT_EQ(cut, 0) << cases.join(QStringLiteral(", ")).toStdString();
}

TEST(StatisticsLabels, AColumnKeepsToItsLimit)
{
    const std::vector<loans::Bar> bars = {{QString(200, QLatin1Char('W')), 1}};
    EXPECT_EQ(labelColumnWidth(QFontMetricsF(QFont()), bars, 120), 120);
}

} // namespace
} // namespace korvel
