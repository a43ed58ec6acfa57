// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScrollingCredits.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace korvel {

namespace {
// Draws a block of wrapped, centred lines and moves it upwards. The timer calls step(), which
// raises offset_ and asks for a repaint; paintEvent then lays the whole block out again from
// offset_. Lines are stored with their markers and parsed at each use. Painting and
// contentHeight() both measure through lineHeight(), so the restart point agrees with what is
// drawn, also after a change of width.
constexpr int Border = 1;
constexpr int Margin = 4; // between the border and the text
constexpr int TextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
const QString BoldMarker = QStringLiteral("&b");
} // namespace

ScrollingCredits::ScrollingCredits(QWidget* parent) : QWidget(parent)
{
    QFont base(QStringLiteral("Verdana"));
    base.setPixelSize(11); // 8 points at 96 dots per inch
    setFont(base);
    timer_.setInterval(DefaultStepInterval);
    connect(&timer_, &QTimer::timeout, this, &ScrollingCredits::step);
}

void ScrollingCredits::setLines(const QStringList& lines)
{
    lines_ = lines;
    offset_ = 0;
    update();
}

QStringList ScrollingCredits::shownLines() const
{
    QStringList shown;
    shown.reserve(lines_.size());
    for (const QString& line : lines_)
        shown << parse(line).text;
    return shown;
}

void ScrollingCredits::setAnimate(bool on)
{
    // Starting a running QTimer would begin its interval anew, so a repeated call must change
    // nothing.
    if (on == animate())
        return;
    if (on)
        timer_.start();
    else
        timer_.stop();
}

// With a text area 100 pixels high and 60 pixels of lines, offset_ runs up to 160 and the next
// step sets it to 0.
void ScrollingCredits::step()
{
    // Once the last line is above the text area, start again from the bottom.
    if (++offset_ > textArea().height() + contentHeight())
        offset_ = 0;
    update();
}

ScrollingCredits::Line ScrollingCredits::parse(const QString& line)
{
    if (line.startsWith(BoldMarker))
        return {line.mid(BoldMarker.size()), true};
    return {line, false};
}

QFont ScrollingCredits::fontFor(bool bold) const
{
    QFont f = font();
    f.setBold(bold);
    return f;
}

QRect ScrollingCredits::textArea() const
{
    return rect().adjusted(Border + Margin, Border, -(Border + Margin), -Border);
}

int ScrollingCredits::lineHeight(const Line& line) const
{
    const QFontMetrics metrics(fontFor(line.bold));
    // A blank line has no text to measure, so it takes the font's height and still works as a gap.
    if (line.text.trimmed().isEmpty())
        return metrics.height();
    // Only the width limits the layout; the great height leaves room for wrapped lines.
    const QRect bounds(0, 0, textArea().width(), 100000);
    return metrics.boundingRect(bounds, TextFlags, line.text).height();
}

int ScrollingCredits::contentHeight() const
{
    int height = 0;
    for (const QString& text : lines_)
        height += lineHeight(parse(text));
    return height;
}

void ScrollingCredits::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(rect(), face);
    painter.setPen(face);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect area = textArea();
    painter.setClipRect(area);
    painter.setPen(Qt::black);
    // bottom() is the last row inside the area, so at offset 0 the first line starts just out of
    // sight.
    int top = area.bottom() + 1 - offset_;
    for (const QString& text : lines_) {
        const Line line = parse(text);
        const int height = lineHeight(line);
        if (top + height > area.top() && top <= area.bottom()) {
            painter.setFont(fontFor(line.bold));
            painter.drawText(QRect(area.left(), top, area.width(), height), TextFlags, line.text);
        }
        // Skipped lines must advance top too, or the lines below them would move up.
        top += height;
    }
}

void ScrollingCredits::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace korvel
