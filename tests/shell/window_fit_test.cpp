// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of every dialog fits its control in the fonts this system has:
// the design's pixel sizes were drawn for narrower fonts, so each label, check
// box, radio button, group caption and panel button is measured here against
// the room its control (and every control around it) gives the text.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <gtest/gtest.h>

#include "info/Tabout.h"
#include "info/Thotkeys.h"
#include "info/Tupdater.h"
#include "prefs/Toptions.h"
#include "prefs/Ttheme_crt.h"
#include "records/TAdd.h"
#include "records/Tcomment.h"
#include "records/Tgiver.h"
#include "records/Tredact.h"
#include "shell/Tmain.h"
#include "shell/Tstart.h"
#include "support/ProgramFixture.h"
#include "ui/PanelButton.h"

using namespace korvel;
using namespace korvel::test;

namespace {

QList<QWidget*> everyDialog(Windows& w)
{
    return {w.add.get(),     w.about.get(),   w.start.get(),   w.selUser.get(),
            w.selOwn.get(),  w.selTyp.get(),  w.selDat.get(),  w.themeCrt.get(),
            w.giver.get(),   w.redact.get(),  w.selDat2.get(), w.comment.get(),
            w.options.get(), w.hotkeys.get(), w.updater.get(), w.selGen.get()};
}

QString nameOf(const QWidget* widget)
{
    QString path = widget->objectName().isEmpty()
                       ? QString::fromLatin1(widget->metaObject()->className())
                       : widget->objectName();
    for (const QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        path.prepend(up->objectName() + QLatin1Char('/'));
    return widget->window()->objectName() + QLatin1Char(':') + path;
}

// The room a control's text is drawn in, and the size the text needs there.
struct Measure
{
    QString text;
    QRect room;
    QSize need;
};

std::optional<Measure> measure(QWidget* widget)
{
    widget->ensurePolished();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty())
            return std::nullopt;
        const int margin = label->margin();
        const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
        const QSize need =
            label->fontMetrics()
                .boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, label->text())
                .size();
        return Measure{label->text(), room, need};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (button->text().isEmpty())
            return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QStyle::SubElement contents = widget->inherits("QRadioButton")
                                                ? QStyle::SE_RadioButtonContents
                                                : QStyle::SE_CheckBoxContents;
        const QRect room =
            widget->inherits("QPushButton")
                ? widget->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                : widget->style()->subElementRect(contents, &option, button);
        return Measure{button->text(), room,
                       button->fontMetrics().size(Qt::TextShowMnemonic, button->text())};
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        if (group->title().isEmpty())
            return std::nullopt;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = group->alignment();
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        // The style sizes the caption's rectangle to the text; it must lie inside the box.
        return Measure{group->title(), label.intersected(group->rect()), label.size()};
    }
    if (auto* panel = qobject_cast<PanelButton*>(widget)) {
        // A panel has no bevel; inside its one-pixel outline, one more pixel on each
        // side keeps the caption off the line.
        return Measure{panel->caption(), panel->rect().adjusted(2, 2, -2, -2),
                       panel->fontMetrics().size(0, panel->caption())};
    }
    return std::nullopt;
}

// Everything of the control that its parents leave visible, up to the window.
QRect visiblePart(QWidget* widget, QRect inWidget)
{
    QRect part = inWidget;
    QWidget* current = widget;
    while (!current->isWindow()) {
        QWidget* parent = current->parentWidget();
        part.translate(current->pos());
        // A group box and a window draw a one-pixel line round their edge.
        const QRect inside = qobject_cast<QGroupBox*>(parent) || parent->isWindow()
                                 ? parent->rect().adjusted(1, 1, -1, -1)
                                 : parent->rect();
        part = part.intersected(inside);
        current = parent;
    }
    return part.translated(-widget->mapTo(widget->window(), QPoint(0, 0)));
}

QStringList cutTexts(QWidget* window)
{
    QStringList cuts;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const auto m = measure(widget);
        if (!m)
            continue;
        const QRect visible = visiblePart(widget, m->room);
        const QSize room = m->room.size().boundedTo(visible.size());
        if (m->need.width() > room.width() || m->need.height() > room.height())
            cuts << QStringLiteral("%1 «%2» needs %3x%4, has %5x%6")
                        .arg(nameOf(widget), m->text)
                        .arg(m->need.width())
                        .arg(m->need.height())
                        .arg(room.width())
                        .arg(room.height());
    }
    return cuts;
}

} // namespace

TEST(WindowFit, EveryTextOfEveryDialogFitsItsControl)
{
    ProgramFixture program;
    program.createWindows();
    QStringList cuts;
    for (QWidget* dialog : everyDialog(*program.windows))
        cuts << cutTexts(dialog);
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join(QLatin1Char('\n')).toStdString();
}
