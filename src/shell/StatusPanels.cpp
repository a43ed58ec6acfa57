// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/StatusPanels.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace korvel {

namespace {
// Lays three text panels side by side in a bar and cuts a text too long for its panel. A changed
// text or font makes a panel emit textChanged, and the bar's own resize or font change comes in
// through eventFilter; both lead to place, which sets the height and then shares out the width. A
// panel whose size changes gets a resizeEvent, which brings its tooltip up to date.
constexpr int Gap = 2;    // between two panels
constexpr int Margin = 2; // left and right of the row
constexpr int Top = 1;    // above the row
constexpr int Bottom = 0;
} // namespace

StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    // The row decides the widths; the text never asks for more.
    setMinimumWidth(0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// This hides QLabel::setText, which is not virtual: a text set through a QLabel pointer emits no
// textChanged, so the row is not laid out again.
void StatusPanel::setText(const QString& text)
{
    if (text == QLabel::text())
        return;
    QLabel::setText(text);
    refreshTip();
    emit textChanged();
}

QString StatusPanel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

int StatusPanel::wholeWidth() const
{
    // The extra pixel keeps a panel of this width a little wider than its text, so shownText does
    // not cut it.
    return fontMetrics().horizontalAdvance(text()) + 2 * frameWidth() + 1;
}

void StatusPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

void StatusPanel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refreshTip();
}

void StatusPanel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        refreshTip();
        emit textChanged();
    }
}

void StatusPanel::refreshTip()
{
    const QString tip = shownText() == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
}

StatusPanels::StatusPanels(QWidget* bar) : QObject(bar), bar_(bar)
{
    for (int i = 0; i < 3; ++i) {
        auto* panel = new StatusPanel(bar);
        panel->setObjectName(QStringLiteral("panel%1").arg(i));
        connect(panel, &StatusPanel::textChanged, this, &StatusPanels::place);
        panels_[i] = panel;
    }
    bar->installEventFilter(this);
}

void StatusPanels::setDesignWidths(int first, int second)
{
    first_ = first;
    second_ = second;
    place();
}

bool StatusPanels::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bar_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        place();
    return QObject::eventFilter(watched, event);
}

void StatusPanels::setDesignHeight(int height)
{
    designHeight_ = height;
    fitHeight();
}

void StatusPanels::fitHeight()
{
    // The bar keeps its design height while its font fits; a larger font makes it taller.
    int needed = designHeight_;
    for (const StatusPanel* panel : panels_)
        needed =
            qMax(needed, panel->fontMetrics().height() + 2 * panel->frameWidth() + Top + Bottom);
    // setFixedHeight resizes the bar, which leads through eventFilter back to place and to here;
    // this test ends that second round.
    if (bar_->height() != needed || bar_->minimumHeight() != needed)
        bar_->setFixedHeight(needed);
}

void StatusPanels::place()
{
    fitHeight();
    const QRect row = bar_->rect().adjusted(Margin, Top, -Margin, -Bottom);
    const int room = qMax(0, row.width() - 2 * Gap);
    // Widths are granted by need, the count first. With design widths 550 and 200 in a bar 917
    // wide, room is 909: a count needing 150 leaves 759, the filter takes 200, the notes 550, and
    // panel 2 gets the remaining 159. In a bar 304 wide, room is 296: 150 for the count, 146 for
    // the filter, 0 for the notes.
    const int count = qMin(room, panels_[2]->wholeWidth());
    const int filter = qBound(0, qMax(second_, panels_[1]->wholeWidth()), room - count);
    const int notes = qBound(0, first_, room - count - filter);
    const int rest = room - notes - filter;
    int x = row.left();
    for (const auto& [panel, width] : {std::pair{panels_[0], notes}, std::pair{panels_[1], filter},
                                       std::pair{panels_[2], rest}}) {
        panel->setGeometry(x, row.top(), width, row.height());
        x += width + Gap;
    }
}

} // namespace korvel
