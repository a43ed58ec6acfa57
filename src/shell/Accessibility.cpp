#include "shell/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QPushButton>
#include <functional>

#include "info/PictureButton.h"
#include "info/ScrollingCredits.h"
#include "shell/PanelButton.h"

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

// Asked for each class of an object's hierarchy, the object's own class first;
// the first answer wins, so Qt's factory is left the widgets this one declines.
QAccessibleInterface* korvelAccessible(const QString&, QObject* object)
{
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
