// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <functional>
#include <map>

class QLabel;
class QPushButton;
class QScrollArea;

namespace korvel {

class OutlineShape;
class PanelButton;

// The look and the mouse handling that every dialog of Korvel shares: no title
// bar or border of its own, a one-pixel black frame over the whole client area,
// the face colour, 8-point "MS Sans Serif", flat panel buttons that light up under
// the pointer, and surfaces that move the window when pressed.
//
// A dialog declares its roles once, in its constructor:
//   auto* ok = addPanel("okbtn", "OK", {8, 58});          // panels (lit on move, click)
//   addResetSurface(groupBox);                             // moves here reset all panels
//   addResetSurface(box, {editbtn}, [this] { ... });       // ... or some, plus a step
//   setFrameReset({closebtn}, [this] { ... });             // what the frame resets
//   addDragSurface(addTitle("Добавление дисков", 8));      // presses here move the window
//   setFrameDrags(false);                                  // the frame moves by default
//
// The frame (and the dialog's own background) is a reset surface for all panels
// and a drag surface unless the dialog says otherwise.
class ChromeDialog : public QDialog
{
    Q_OBJECT
public:
    ChromeDialog(const QString& caption, QSize clientSize, QWidget* parent = nullptr);
    ~ChromeDialog() override;

    // The frame rectangle (the dialog's Shape covering the client area).
    QWidget* frame() const;

    // Changes the client size; the frame follows.
    void setClientSize(QSize size);

    // A bold title label, horizontally centred, its top at y.
    QLabel* addTitle(const QString& text, int y);

    // A panel button with its outline at pos, registered with the dialog.
    PanelButton* addPanel(const QString& objectName, const QString& caption, QPoint pos,
                          QSize size = QSize(73, 23));
    // Registers a panel made elsewhere (e.g. on a page of a tab widget).
    void registerPanel(PanelButton* panel);
    QList<PanelButton*> panels() const { return panels_; }

    // Pointer moves over surface set panels back to rest (all registered panels
    // when the list is empty), then run step.
    void addResetSurface(QWidget* surface, QList<PanelButton*> panels = {},
                         std::function<void()> step = {});
    // What the frame and the window background reset (default: all panels, no step).
    void setFrameReset(QList<PanelButton*> panels, std::function<void()> step = {});
    // Whether the window background and frame respond to pointer moves at all.
    void setFrameResets(bool on);

    // A press of any mouse button on surface starts moving the window.
    void addDragSurface(QWidget* surface);
    void setFrameDrags(bool on);

    // A 0 x 0 push button inside host that runs host's click: the dialog's default
    // button (Enter) or its cancel button (Escape). Takes part in the Tab order.
    QPushButton* addKeyboardButton(PanelButton* host, const QString& objectName, bool isDefault);

    // The panel that Escape presses (the dialog's «Назад» or «Закрыть») and the
    // one that Enter presses, for dialogs without hidden keyboard buttons.
    // Either runs the panel's click, so the keys do just what the mouse does.
    void setCancelPanel(PanelButton* panel) { cancelPanel_ = panel; }
    void setDefaultPanel(PanelButton* panel) { defaultPanel_ = panel; }

    // All registered panels back to rest.
    void resetPanels();

    // The first control in Tab order that takes typed input (an edit, a list, a
    // box), enabled and shown; nullptr when the dialog has none.
    QWidget* firstInput() const;

protected:
    // Every showing fits the dialog to the screen it opens on (the design size
    // where it fits, else the screen's free area with the controls scrolling)
    // and starts with the focus in the first input: a reused dialog would
    // otherwise keep it where it was left the time before.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct ResetRule
    {
        QList<PanelButton*> panels;
        std::function<void()> step;
    };

    void runReset(const ResetRule& rule);
    void fitScreen();
    void scrollContents();
    bool isBareContent(QMouseEvent* event) const;
    void watch(QWidget* surface);
    bool startMove(QMouseEvent* event);
    bool followMove(QMouseEvent* event);
    bool endMove(QMouseEvent* event);
    bool isBareBackground(QMouseEvent* event) const;

    OutlineShape* frame_ = nullptr;
    QSize design_;
    // Where the design size does not fit the screen: the controls, at their
    // design places, in a scrolling area inside the frame.
    QScrollArea* scroller_ = nullptr;
    QWidget* content_ = nullptr;
    QList<PanelButton*> panels_;
    std::map<QObject*, ResetRule> resets_;
    ResetRule frameReset_;
    bool frameResets_ = true;
    QList<QObject*> drags_;
    bool frameDrags_ = true;
    bool hasKeyboardButtons_ = false;
    PanelButton* cancelPanel_ = nullptr;
    PanelButton* defaultPanel_ = nullptr;
    bool manualMove_ = false;
    QPoint moveOffset_;
};

} // namespace korvel
