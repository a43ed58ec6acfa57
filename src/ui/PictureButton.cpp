// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PictureButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace korvel {

// Makes a picture label act as a push button for both mouse and keyboard. A left press sets
// pressed_, and the release emits clicked() only if that flag is set and the pointer is still
// inside; Space, Return and Enter emit it directly. Focus comes by Tab or by click, and
// paintEvent() frames the picture while it lasts.
PictureButton::PictureButton(const QPixmap& picture, const QString& hint, QWidget* parent)
    : QLabel(parent)
{
    setPixmap(picture);
    setToolTip(hint);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(32, 32);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears the flag and so cancels the click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key clicks once; its repeats go to the base class.
        if (!event->isAutoRepeat()) {
            event->accept();
            emit clicked();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void PictureButton::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // The keyboard's place, a dotted frame around the picture in the text's
    // colour, drawn here since not every style draws a label's focus.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    // The half-pixel inset centres the one-pixel pen on the edge pixels: a 32-pixel side runs from
    // 0.5 to 31.5, so no part of the line is clipped.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace korvel
