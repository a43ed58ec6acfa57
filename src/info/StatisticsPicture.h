// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include "store/LoanStatistics.h"

class QFontMetricsF;
class QPainter;

namespace korvel {

// The pictures of «Статистика», drawn with the colours of the running palette
// (text on the window's face, bars in the selection colour), so that every
// colour scheme keeps them readable, and with the widget's font, so that
// every scale keeps them sharp. Each bar carries its number.
class StatisticsPicture : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsPicture(QWidget* parent = nullptr);

    void setStatistics(loans::CatalogueStatistics statistics);
    const loans::CatalogueStatistics& statistics() const { return statistics_; }

    // Draws every picture into area: the widget, an image or a printed page.
    void paintInto(QPainter& painter, const QRect& area) const;
    // The pictures as an image at scale times the widget's size.
    QImage image(qreal scale) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    loans::CatalogueStatistics statistics_;
};

// The width of the labels' column: the widest label's, rounded up, since a
// width rounded to the nearest pixel can be a fraction short of the text and
// the widest label would then be cut; at most limit.
int labelColumnWidth(const QFontMetricsF& metrics, const std::vector<loans::Bar>& bars, int limit);

} // namespace korvel
