// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PictureButton.h"

#include <QMouseEvent>

namespace korvel {

PictureButton::PictureButton(const QPixmap& picture, const QString& hint, QWidget* parent)
    : QLabel(parent)
{
    setPixmap(picture);
    setToolTip(hint);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(32, 32);
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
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

} // namespace korvel
