// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ChromeDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextEdit>
#include <QWindow>

#include "ui/Accessibility.h"
#include "ui/PanelButton.h"

namespace korvel {

ChromeDialog::ChromeDialog(const QString& caption, QSize clientSize, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(caption);
    setModal(true);

    // 8-point "MS Sans Serif" at 96 dots per inch: character height 11 pixels.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    QPalette face = palette();
    face.setColor(QPalette::Window, chrome::faceColor());
    setPalette(face);
    setAutoFillBackground(true);

    frame_ = new OutlineShape(this, true);
    frame_->setObjectName(QStringLiteral("frame"));
    setClientSize(clientSize);
    frame_->lower();
    watch(frame_);
    setMouseTracking(true);
}

ChromeDialog::~ChromeDialog() = default;

QWidget* ChromeDialog::frame() const
{
    return frame_;
}

void ChromeDialog::setClientSize(QSize size)
{
    design_ = size;
    setFixedSize(size);
    frame_->setGeometry(0, 0, size.width(), size.height());
    if (content_)
        content_->setFixedSize(size);
    if (scroller_)
        scroller_->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void ChromeDialog::fitScreen()
{
    const QWidget* owner = parentWidget() ? parentWidget() : this;
    const QScreen* screen = owner->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QSize size = design_;
    if (size.width() > area.width() || size.height() > area.height()) {
        scrollContents();
        // Room for the frame line on both sides and the scroll bar the short side brings.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2;
        if (size.height() > area.height())
            size.rwidth() += bar;
        if (size.width() > area.width())
            size.rheight() += bar;
        size = size.boundedTo(area.size());
    }
    if (this->size() != size) {
        setFixedSize(size);
        frame_->setGeometry(rect());
        if (scroller_)
            scroller_->setGeometry(rect().adjusted(1, 1, -1, -1));
    }
    // The whole window on its screen, as near to where it was put as it can be.
    const QPoint at(qBound(area.left(), x(), area.right() + 1 - size.width()),
                    qBound(area.top(), y(), area.bottom() + 1 - size.height()));
    if (at != pos())
        move(at);
}

void ChromeDialog::scrollContents()
{
    if (scroller_)
        return;
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("fitContent"));
    content_->setFixedSize(design_);
    content_->setAutoFillBackground(true);
    content_->setPalette(palette());
    // The controls keep their places and their stacking order.
    const QObjectList children = this->children();
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget == frame_ || widget->isWindow())
            continue;
        const bool hidden = widget->isHidden();
        const QRect geometry = widget->geometry();
        widget->setParent(content_);
        widget->setGeometry(geometry);
        widget->setVisible(!hidden);
    }
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("fitScroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setWidget(content_);
    scroller_->viewport()->setAutoFillBackground(false);
    scroller_->setGeometry(rect().adjusted(1, 1, -1, -1));
    // The bare face of the scrolled controls is the dialog's own background.
    watch(content_);
    scroller_->show();
}

bool ChromeDialog::isBareContent(QMouseEvent* event) const
{
    return content_ && content_->childAt(event->position().toPoint()) == nullptr;
}

QLabel* ChromeDialog::addTitle(const QString& text, int y)
{
    auto* title = new QLabel(text, this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = font();
    bold.setBold(true);
    title->setFont(bold);
    title->adjustSize();
    title->move((width() - title->width()) / 2, y);
    return title;
}

PanelButton* ChromeDialog::addPanel(const QString& objectName, const QString& caption, QPoint pos,
                                    QSize size)
{
    auto* panel = new PanelButton(caption, this);
    panel->setObjectName(objectName);
    panel->placeAt(pos.x(), pos.y(), size.width(), size.height());
    registerPanel(panel);
    panel->show();
    return panel;
}

void ChromeDialog::registerPanel(PanelButton* panel)
{
    if (!panels_.contains(panel))
        panels_.append(panel);
    if (hasKeyboardButtons_)
        panel->setFocusPolicy(Qt::NoFocus);
}

void ChromeDialog::addResetSurface(QWidget* surface, QList<PanelButton*> panels,
                                   std::function<void()> step)
{
    ResetRule rule{std::move(panels), std::move(step)};
    // A memo's text area is a viewport of its own; the pointer over it is over the memo.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(surface)) {
        resets_[area->viewport()] = rule;
        watch(area->viewport());
    }
    resets_[surface] = std::move(rule);
    watch(surface);
}

void ChromeDialog::setFrameReset(QList<PanelButton*> panels, std::function<void()> step)
{
    frameReset_ = ResetRule{std::move(panels), std::move(step)};
}

void ChromeDialog::setFrameResets(bool on)
{
    frameResets_ = on;
}

void ChromeDialog::addDragSurface(QWidget* surface)
{
    if (!drags_.contains(surface))
        drags_.append(surface);
    watch(surface);
}

void ChromeDialog::setFrameDrags(bool on)
{
    frameDrags_ = on;
}

QPushButton* ChromeDialog::addKeyboardButton(PanelButton* host, const QString& objectName,
                                             bool isDefault)
{
    // The hidden buttons are this dialog's keyboard path to its panels: the
    // panels themselves stay out of the Tab order, which runs through the inputs
    // and then the two hidden buttons.
    hasKeyboardButtons_ = true;
    for (auto* panel : panels_)
        panel->setFocusPolicy(Qt::NoFocus);
    auto* button = new QPushButton(host);
    button->setObjectName(objectName);
    button->setGeometry(0, 0, 0, 0);
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    button->setProperty("korvelCancel", !isDefault);
    connect(button, &QPushButton::clicked, host, &PanelButton::click);
    button->show(); // 0 x 0, but visible: Enter and Escape reach only visible buttons
    return button;
}

static bool takesInput(const QWidget* widget)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
        return !memo->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           (qobject_cast<const QAbstractButton*>(widget) && widget->width() > 0);
}

QWidget* ChromeDialog::firstInput() const
{
    auto* self = const_cast<ChromeDialog*>(this);
    for (QWidget* w = self->nextInFocusChain(); w != self; w = w->nextInFocusChain()) {
        if (w->window() != this || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(self))
            continue;
        // A combo box's edit line stands for its box.
        QWidget* input = w;
        if (auto* box = qobject_cast<QComboBox*>(w->parentWidget()); box && box->lineEdit() == w)
            input = box;
        if (takesInput(input))
            return input;
    }
    return nullptr;
}

void ChromeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    nameInputsByLabels(this);
    fitScreen();
    if (QWidget* input = firstInput())
        input->setFocus(Qt::OtherFocusReason);
}

void ChromeDialog::hideEvent(QHideEvent* event)
{
    // Qt centres a dialog over its main window only until it has once been
    // moved, and fitting it to the screen moves it: without this a dialog
    // shown again opens where the window manager last reported it, at times
    // the screen's corner. A dialog that places itself still does so.
    setAttribute(Qt::WA_Moved, false);
    QDialog::hideEvent(event);
}

void ChromeDialog::resetPanels()
{
    for (auto* panel : panels_)
        panel->rest();
}

void ChromeDialog::runReset(const ResetRule& rule)
{
    if (rule.panels.isEmpty())
        resetPanels();
    else
        for (auto* panel : rule.panels)
            panel->rest();
    if (rule.step)
        rule.step();
}

void ChromeDialog::watch(QWidget* surface)
{
    surface->setMouseTracking(true);
    surface->installEventFilter(this);
}

bool ChromeDialog::startMove(QMouseEvent* event)
{
    // Any mouse button moves the window. Where the platform refuses an
    // interactive move (no window manager), the window follows the pointer.
    QWindow* window = windowHandle();
    if (window && window->startSystemMove())
        return true;
    manualMove_ = true;
    moveOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    return true;
}

bool ChromeDialog::followMove(QMouseEvent* event)
{
    if (!manualMove_)
        return false;
    if (event->buttons() == Qt::NoButton) {
        manualMove_ = false;
        return false;
    }
    move(event->globalPosition().toPoint() - moveOffset_);
    return true;
}

bool ChromeDialog::endMove(QMouseEvent*)
{
    if (!manualMove_)
        return false;
    manualMove_ = false;
    return true;
}

// A surface answers only for the pointer over itself: an event that one of its
// children (a combo box inside a group box) passes up is not the surface's.
static bool overItself(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    QWidget* child = widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    return child == nullptr;
}

bool ChromeDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && content_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseMove:
            if (followMove(mouse))
                return true;
            if (frameResets_ && isBareContent(mouse))
                runReset(frameReset_);
            break;
        case QEvent::MouseButtonPress:
            if (frameDrags_ && isBareContent(mouse))
                return startMove(mouse);
            break;
        case QEvent::MouseButtonRelease:
            if (endMove(mouse))
                return true;
            break;
        default:
            break;
        }
        return QDialog::eventFilter(watched, event);
    }
    const bool isFrame = watched == frame_;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (followMove(mouse))
            return true;
        if (!overItself(watched, event))
            break;
        if (isFrame) {
            if (frameResets_)
                runReset(frameReset_);
            return true; // the frame has no behaviour of its own
        } else if (auto it = resets_.find(watched); it != resets_.end()) {
            runReset(it->second);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (((isFrame && frameDrags_) || drags_.contains(watched)) && overItself(watched, event))
            return startMove(static_cast<QMouseEvent*>(event));
        break;
    case QEvent::MouseButtonRelease:
        if (endMove(static_cast<QMouseEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// The dialog's own background; events that children pass up are not ours.
bool ChromeDialog::isBareBackground(QMouseEvent* event) const
{
    QWidget* child = childAt(event->position().toPoint());
    return child == nullptr || child == frame_;
}

void ChromeDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (followMove(event))
        return;
    if (frameResets_ && isBareBackground(event))
        runReset(frameReset_);
    QDialog::mouseMoveEvent(event);
}

void ChromeDialog::mousePressEvent(QMouseEvent* event)
{
    if (frameDrags_ && isBareBackground(event)) {
        startMove(event);
        return;
    }
    QDialog::mousePressEvent(event);
}

void ChromeDialog::mouseReleaseEvent(QMouseEvent* event)
{
    if (endMove(event))
        return;
    QDialog::mouseReleaseEvent(event);
}

void ChromeDialog::keyPressEvent(QKeyEvent* event)
{
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && plain) {
        for (auto* button : findChildren<QPushButton*>()) {
            if (button->property("korvelCancel").toBool() && button->isEnabled()) {
                button->click();
                return;
            }
        }
        if (cancelPanel_ && cancelPanel_->isEnabled()) {
            cancelPanel_->click();
            return;
        }
        event->ignore();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && plain && !hasKeyboardButtons_ && defaultPanel_) {
        if (defaultPanel_->isEnabled())
            defaultPanel_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace korvel
