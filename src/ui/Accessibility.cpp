// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "ui/MenuLetters.h"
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

// The hidden keyboard button inside a panel, when it has one.
QPushButton* keyboardButtonOf(PanelButton* panel)
{
    for (auto* button : panel->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (button->text().isEmpty())
            return button;
    return nullptr;
}

// A panel that holds a hidden keyboard button is only the place of that button
// for a reader: the button, which takes the focus and the keys, is the one
// push button it hears, so the panel is not heard a second time.
class KeyboardPanelAccessible : public QAccessibleWidget
{
public:
    explicit KeyboardPanelAccessible(PanelButton* panel)
        : QAccessibleWidget(panel, QAccessible::Pane)
    {
    }

    QString text(QAccessible::Text) const override { return {}; }
};

// A 0 x 0 push button inside a panel (the add and edit dialogs' Enter and
// Escape buttons): it has no text of its own, so it speaks for its panel, and
// it is where its panel is, so a magnifier follows the focus there.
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
        st.invisible = !host()->isVisible();
        return st;
    }

    QRect rect() const override
    {
        PanelButton* panel = host();
        return QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size());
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
    PanelButton* host() const { return static_cast<PanelButton*>(button_->parentWidget()); }

    QPushButton* button_;
};

// The visible text that names an input: a label that is its buddy, else the
// title of the group box it sits in. An editable combo box's own text field
// is named as the box.
QString labelOf(QWidget* input)
{
    // An editable combo box's own field (asked for while the box makes it,
    // before the box's lineEdit() returns it).
    if (auto* box = qobject_cast<QComboBox*>(input->parentWidget()))
        return box->accessibleName().isEmpty() ? labelOf(box) : box->accessibleName();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(input->parentWidget()))
        return spin->accessibleName().isEmpty() ? labelOf(spin) : spin->accessibleName();
    if (QWidget* window = input->window()) {
        for (auto* label : window->findChildren<QLabel*>())
            if (label->buddy() == input && !label->text().isEmpty())
                return menu_letters::shown(label->text());
    }
    if (auto* group = qobject_cast<QGroupBox*>(input->parentWidget());
        group && !group->title().isEmpty())
        return menu_letters::shown(group->title());
    return {};
}

// Qt names a combo box by its current value, and a text field by nothing, so a
// reader would hear «Видео» and never what the box is for. An input that the
// program has not named is named by its label when a reader first asks.
void nameByLabel(QWidget* widget)
{
    const bool input = qobject_cast<QComboBox*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                       qobject_cast<QAbstractSpinBox*>(widget) ||
                       qobject_cast<QPlainTextEdit*>(widget);
    if (!input || !widget->accessibleName().isEmpty())
        return;
    const QString label = labelOf(widget);
    if (!label.isEmpty())
        widget->setAccessibleName(label);
}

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
            return menu_letters::caption(action_);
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

// A combo box as Qt presents it, but named by its label: on Linux Qt's own
// interface gives the box's value as its name, so a reader announces «Видео,
// combo box» and never what the box is for. The value stays its value.
class ComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox)
    {
        addControllingSignal(QStringLiteral("activated(int)"));
    }

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* focusChild() const override
    {
        return box()->isEditable() ? child(1) : nullptr;
    }

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.expandable = true;
        st.expanded = box()->view()->isVisible();
        st.editable = box()->isEditable();
        return st;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName != showMenuAction() && actionName != pressAction())
            return;
        QComboBox* target = box();
        QMetaObject::invokeMethod(
            target,
            [target] {
                if (target->view()->isVisible())
                    target->hidePopup();
                else
                    target->showPopup();
            },
            Qt::QueuedConnection);
    }
};

// A widget the program keeps out of sight (the one-pixel search field of the
// tool bar): not offered to a reader at all.
class UnseenAccessible : public QAccessibleWidget
{
public:
    explicit UnseenAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    QAccessible::State state() const override
    {
        QAccessible::State st = QAccessibleWidget::state();
        st.invisible = true;
        st.focusable = false;
        return st;
    }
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
    if (object->property("korvelUnseen").toBool())
        return new UnseenAccessible(static_cast<QWidget*>(object));
    if (auto* panel = qobject_cast<PanelButton*>(object)) {
        if (keyboardButtonOf(panel))
            return new KeyboardPanelAccessible(panel);
        return new PanelButtonAccessible(panel);
    }
    if (auto* button = qobject_cast<QPushButton*>(object)) {
        if (auto* host = qobject_cast<PanelButton*>(button->parent());
            host && button->text().isEmpty())
            return new KeyboardButtonAccessible(button, host);
        return nullptr;
    }
    if (auto* credits = qobject_cast<ScrollingCredits*>(object))
        return creditsAccessible(credits);
    // Qt's own interface serves the other inputs; they only get the name of their label.
    nameByLabel(static_cast<QWidget*>(object));
    if (auto* box = qobject_cast<QComboBox*>(object))
        return new ComboBoxAccessible(box);
    if (auto* picture = qobject_cast<PictureButton*>(object))
        return pictureAccessible(picture);
    return nullptr;
}

} // namespace

void nameInputsByLabels(QWidget* window)
{
    // Boxes first, so that their fields take the boxes' names.
    for (auto* box : window->findChildren<QComboBox*>())
        nameByLabel(box);
    for (auto* widget : window->findChildren<QWidget*>())
        nameByLabel(widget);
}

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&korvelAccessible);
}

} // namespace korvel
