// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace korvel {

// A small picture that acts on a click, with the hand cursor and a hint. Tab
// reaches it and Space or Enter presses it, as they press a button.
class PictureButton : public QLabel
{
    Q_OBJECT

public:
    PictureButton(const QPixmap& picture, const QString& hint, QWidget* parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace korvel
