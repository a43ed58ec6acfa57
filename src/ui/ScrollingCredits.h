// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace korvel {

// The about box's credits: lines drawn centred one below the other, moving
// upwards one pixel per step while the animation is on. A line that begins
// with "&b" is drawn bold without the marker. Once the last line has left the
// top edge the lines come in again from the bottom. Long lines wrap at words.
class ScrollingCredits : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultStepInterval = 50; // milliseconds

    explicit ScrollingCredits(QWidget* parent = nullptr);

    void setLines(const QStringList& lines);
    const QStringList& lines() const { return lines_; }
    // The lines as a reader sees them: without the bold markers.
    QStringList shownLines() const;

    bool animate() const { return timer_.isActive(); }
    void setAnimate(bool on);
    int stepInterval() const { return timer_.interval(); }

    // How far the lines have moved up from their start below the bottom edge.
    int offset() const { return offset_; }
    // One step of the animation, as the timer takes it.
    void step();
    // The height of all lines laid out at the current width.
    int contentHeight() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Line
    {
        QString text;
        bool bold;
    };
    static Line parse(const QString& line);
    QFont fontFor(bool bold) const;
    QRect textArea() const;
    int lineHeight(const Line& line) const;

    QStringList lines_;
    QTimer timer_;
    int offset_ = 0;
};

} // namespace korvel
