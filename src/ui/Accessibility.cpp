// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "ui/PanelButton.h"
#include "ui/PictureButton.h"
#include "ui/ScrollingCredits.h"

namespace korvel {

namespace {

// A widget that presses like a button: named by a text of its own unless the
// program gave it an accessible name, with a press action that is refused while
// the widget is disabled.
//
// A press from assistive technology arrives inside the accessibility bus's call;
// many clicks open a modal dialog, whose event loop would hold that call (and
// the screen reader) until the dialog closes. So the click runs from the event
// loop right after, as a mouse click runs from its release event; if the widget
// was disabled in between, the click itself refuses.
class PressableAccessible : public QAccessibleWidget
{
public:
    PressableAccessible(QWidget* widget, QAccessible::Role role, std::function<QString()> name,
                        std::function<void()> click)
        : QAccessibleWidget(widget, role), name_(std::move(name)), click_(std::move(click))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return name_();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (widget()->isEnabled())
            QMetaObject::invokeMethod(widget(), click_, Qt::QueuedConnection);
    }

private:
    std::function<QString()> name_;
    std::function<void()> click_;
};

// The flat panel button of the dialog chrome; lit while the pointer is over it.
class PanelButtonAccessible : public PressableAccessible
{
public:
    explicit PanelButtonAccessible(PanelButton* panel)
        : PressableAccessible(
              panel, QAccessible::PushButton, [panel] { return panel->caption(); },
              [panel] { panel->click(); }),
          panel_(panel)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = PressableAccessible::state();
        st.hotTracked = panel_->isLit();
        return st;
    }

private:
    PanelButton* panel_;
};

// A 0 x 0 push button inside a panel (the add and edit dialogs' Enter and
// Escape buttons): it has no text of its own, so it speaks for its panel.
class KeyboardButtonAccessible : public PressableAccessible
{
public:
    KeyboardButtonAccessible(QPushButton* button, PanelButton* host)
        : PressableAccessible(
              button, QAccessible::PushButton, [host] { return host->caption(); },
              [button] { button->click(); }),
          button_(button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = PressableAccessible::state();
        st.defaultButton = button_->isDefault();
        return st;
    }

    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        if (actionName != pressAction())
            return PressableAccessible::keyBindingsForAction(actionName);
        if (button_->isDefault())
            return {QKeySequence(Qt::Key_Return).toString()};
        if (button_->property("korvelCancel").toBool())
            return {QKeySequence(Qt::Key_Escape).toString()};
        return {};
    }

private:
    QPushButton* button_;
};

// The about box's credits: the lines as one text, top to bottom. Pressing
// stops or restarts the scrolling, as a click does.
PressableAccessible* creditsAccessible(ScrollingCredits* credits)
{
    return new PressableAccessible(
        credits, QAccessible::StaticText,
        [credits] { return credits->shownLines().join(QLatin1Char('\n')); },
        [credits] { emit credits->clicked(); });
}

// The about box's pictures that act on a click: buttons named by their hints.
PressableAccessible* pictureAccessible(PictureButton* picture)
{
    return new PressableAccessible(
        picture, QAccessible::PushButton, [picture] { return picture->toolTip(); },
        [picture] { emit picture->clicked(); });
}

// An item of a menu or of the menu bar. Qt's own menu item triggers its action
// inside the accessibility bus's call, and most of Korvel's commands open a
// modal dialog: the screen reader then hears no answer until the dialog
// closes. This one triggers from the event loop, as the press of a panel does;
// the rest is what Qt's item reports.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuItemAccessible(QAction* action, QWidget* owner) : action_(action), owner_(owner) {}

    bool isValid() const override { return action_ && owner_; }
    QObject* object() const override { return action_; }

    QWindow* window() const override
    {
        if (!owner_)
            return nullptr;
        if (QWindow* handle = owner_->windowHandle())
            return handle;
        const QWidget* native = owner_->nativeParentWidget();
        return native ? native->windowHandle() : nullptr;
    }

    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(owner_.data());
    }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && action_->menu()
                   ? QAccessible::queryAccessibleInterface(action_->menu())
                   : nullptr;
    }
    int childCount() const override { return action_->menu() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && action_->menu() && child->object() == action_->menu() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QString(action_->text()).remove(QLatin1Char('&'));
        if (t == QAccessible::Accelerator)
            return action_->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::Role role() const override
    {
        return action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        st.invisible = !owner_->isVisible() || !action_->isVisible();
        st.disabled = action_->isSeparator() || !action_->isEnabled();
        st.focusable = !st.disabled;
        st.checkable = action_->isCheckable();
        st.checked = action_->isChecked();
        st.hasPopup = action_->menu() != nullptr;
        if (auto* menu = qobject_cast<QMenu*>(owner_.data()))
            st.focused = menu->activeAction() == action_;
        else if (auto* bar = qobject_cast<QMenuBar*>(owner_.data()))
            st.focused = bar->activeAction() == action_;
        return st;
    }

    QRect rect() const override
    {
        QRect area;
        if (auto* menu = qobject_cast<QMenu*>(owner_.data()))
            area = menu->actionGeometry(action_);
        else if (auto* bar = qobject_cast<QMenuBar*>(owner_.data()))
            area = bar->actionGeometry(action_);
        return area.isValid() ? QRect(owner_->mapToGlobal(area.topLeft()), area.size()) : QRect();
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!action_->isEnabled() || action_->isSeparator())
            return {};
        return {action_->menu() ? showMenuAction() : pressAction()};
    }

    void doAction(const QString& actionName) override
    {
        if (!actionNames().contains(actionName))
            return;
        QAction* action = action_;
        QPointer<QWidget> owner = owner_;
        if (actionName == pressAction()) {
            // Enabled again when it runs: a command may have been disabled in between.
            QMetaObject::invokeMethod(
                action,
                [action] {
                    if (action->isEnabled())
                        action->trigger();
                },
                Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(
            action,
            [action, owner] {
                if (!owner)
                    return;
                if (action->menu()->isVisible())
                    action->menu()->hide();
                else if (auto* menu = qobject_cast<QMenu*>(owner.data()))
                    menu->setActiveAction(action);
                else if (auto* bar = qobject_cast<QMenuBar*>(owner.data()))
                    bar->setActiveAction(action);
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        if (actionName != pressAction() || action_->shortcut().isEmpty())
            return {};
        return {action_->shortcut().toString()};
    }

private:
    QPointer<QAction> action_;
    QPointer<QWidget> owner_;
};

// The menu or menu bar an action is an item of; a window that holds the action
// only for its shortcut does not count.
QWidget* menuOwnerOf(QAction* action)
{
    for (QObject* holder : action->associatedObjects()) {
        if (qobject_cast<QMenu*>(holder) || qobject_cast<QMenuBar*>(holder))
            return static_cast<QWidget*>(holder);
    }
    return nullptr;
}

// Asked for each class of an object's hierarchy, the object's own class first;
// the first answer wins, so Qt's factory is left the widgets this one declines.
QAccessibleInterface* korvelAccessible(const QString&, QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object)) {
        QWidget* owner = menuOwnerOf(action);
        return owner ? new MenuItemAccessible(action, owner) : nullptr;
    }
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* panel = qobject_cast<PanelButton*>(object))
        return new PanelButtonAccessible(panel);
    if (auto* button = qobject_cast<QPushButton*>(object)) {
        if (auto* host = qobject_cast<PanelButton*>(button->parent());
            host && button->text().isEmpty())
            return new KeyboardButtonAccessible(button, host);
        return nullptr;
    }
    if (auto* credits = qobject_cast<ScrollingCredits*>(object))
        return creditsAccessible(credits);
    if (auto* picture = qobject_cast<PictureButton*>(object))
        return pictureAccessible(picture);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&korvelAccessible);
}

} // namespace korvel
