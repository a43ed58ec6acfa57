// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

namespace korvel {

class OutlineShape;

// The colours of the dialog chrome, taken from the running style's palette.
namespace chrome {
QColor faceColor();      // clBtnFace: the dialog face, a panel at rest
QColor highlightColor(); // clBtnHighlight: a lit panel
QColor outlineColor();   // the one-pixel frames: black, or light on a dark face
} // namespace chrome

// A flat panel used as a button: no bevel, a centred caption and exactly two
// colours, rest (face) and lit (highlight). The pointer moving over it lights it;
// a click first sets it back to rest and then emits clicked(). A disabled panel
// neither lights nor clicks. Its 75 x 25 outline (a one-pixel rectangle one pixel
// larger on every side of the 73 x 23 face) is painted by the panel itself: the
// widget covers the outline, the face sits inside it.
//
// For the keyboard it is a button like any other: Tab reaches it and Space or
// Enter presses it, with the same click rule. Its focus mark shows only when
// Tab brought the focus there, so nothing changes for the mouse.
class PanelButton : public QWidget
{
    Q_OBJECT
public:
    explicit PanelButton(const QString& caption, QWidget* parent);

    // Puts the panel's face at (x, y) with the given size, its outline around it.
    void placeAt(int x, int y, int width = 73, int height = 23);
    // Where the face is in the parent: the widget's geometry less the outline.
    QRect faceGeometry() const;

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    bool isLit() const { return lit_; }
    void setLit(bool lit);
    void rest() { setLit(false); }
    QColor color() const; // the colour the panel shows now

    // The click rule: back to rest, then the action. Does nothing while disabled.
    void click();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString caption_;
    bool lit_ = false;
    bool pressed_ = false;
    bool focusByKeyboard_ = false;
};

// A rectangle shape: optional fill, one-pixel outline pen. The dialog frame and the
// panels' outlines. It never takes the mouse for itself beyond what the dialog
// registers it for.
class OutlineShape : public QWidget
{
    Q_OBJECT
public:
    explicit OutlineShape(QWidget* parent, bool filled);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool filled_;
};

} // namespace korvel
