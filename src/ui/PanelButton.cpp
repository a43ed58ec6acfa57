// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/PanelButton.h"

#include "ui/SystemColors.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace korvel {

namespace chrome {

// clBtnFace (15) and clBtnHighlight (20) through the one system-colour table.
QColor faceColor()
{
    return SystemColor(15, QApplication::palette());
}

QColor highlightColor()
{
    return SystemColor(20, QApplication::palette());
}

QColor outlineColor()
{
    // Black round a light face, as the design draws it; on a dark palette a
    // black line would vanish, so the palette's own text colour draws it.
    const QColor face = faceColor();
    if (face.lightness() >= 128)
        return Qt::black;
    return QApplication::palette().color(QPalette::WindowText);
}

} // namespace chrome

OutlineShape::OutlineShape(QWidget* parent, bool filled) : QWidget(parent), filled_(filled) {}

void OutlineShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (filled_)
        painter.fillRect(rect(), chrome::faceColor());
    painter.setPen(QPen(chrome::outlineColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

PanelButton::PanelButton(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
    setFocusPolicy(Qt::TabFocus);
    resize(73, 23);
}

void PanelButton::placeAt(int x, int y, int width, int height)
{
    setGeometry(x - 1, y - 1, width + 2, height + 2);
}

QRect PanelButton::faceGeometry() const
{
    return geometry().adjusted(1, 1, -1, -1);
}

void PanelButton::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void PanelButton::setLit(bool lit)
{
    if (lit_ == lit)
        return;
    lit_ = lit;
    update();
}

QColor PanelButton::color() const
{
    return lit_ ? chrome::highlightColor() : chrome::faceColor();
}

void PanelButton::click()
{
    if (!isEnabled())
        return;
    rest();
    emit clicked();
}

void PanelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The outline is painted by the panel itself, over its own edge: a sibling
    // shape one pixel larger is covered by the face wherever a fractional
    // device pixel ratio rounds the face outwards.
    const QRect face = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), chrome::outlineColor());
    painter.fillRect(face, color());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(face, Qt::AlignCenter, caption_);
    if (hasFocus() && focusByKeyboard_) {
        // The classic dotted focus rectangle inside the panel.
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(face.adjusted(3, 3, -4, -4));
    }
}

void PanelButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PanelButton::focusInEvent(QFocusEvent* event)
{
    focusByKeyboard_ =
        event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void PanelButton::focusOutEvent(QFocusEvent* event)
{
    focusByKeyboard_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void PanelButton::mouseMoveEvent(QMouseEvent* event)
{
    if (isEnabled())
        setLit(true);
    event->accept();
}

void PanelButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void PanelButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        click();
}

void PanelButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace korvel
