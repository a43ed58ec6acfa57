// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MenuLetters.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace korvel::menu_letters {

namespace {

// Assigns accelerator letters to menu items and converts between marked and plain captions. Both
// mark() overloads hand their actions to markActions(), which strips the old mark with shown(),
// lets chooseLetter() pick a free position and writes the text back with literal(). Stripping
// first is what makes a repeated run start from the plain caption.
const QChar Mark = QLatin1Char('&');

bool isRussianLetter(QChar ch)
{
    return ch.isLetter() && ch.script() == QChar::Script_Cyrillic;
}

// Where in caption the letter goes, or -1 when nothing free is left.
qsizetype chooseLetter(const QString& caption, const QSet<QChar>& taken)
{
    // The set holds upper-case letters, so the comparison ignores case.
    const auto free = [&](qsizetype at) { return !taken.contains(caption.at(at).toUpper()); };
    for (qsizetype at = 0; at < caption.size(); ++at)
        if (isRussianLetter(caption.at(at)) && (at == 0 || !caption.at(at - 1).isLetter()) &&
            free(at))
            return at;
    // With "Ф" taken, "Фильтр" fails the word-start pass and gets "и" here. A caption whose
    // Russian letters are all taken ends with -1, even if it also has free Latin ones.
    bool anyRussian = false;
    for (qsizetype at = 0; at < caption.size(); ++at) {
        if (!isRussianLetter(caption.at(at)))
            continue;
        anyRussian = true;
        if (free(at))
            return at;
    }
    if (!anyRussian)
        for (qsizetype at = 0; at < caption.size(); ++at)
            if (!caption.at(at).isSpace() && free(at))
                return at;
    return -1;
}

void markActions(const QList<QAction*>& actions)
{
    // One set per menu level: the recursion into a sub-menu starts with an empty one, so letters
    // may repeat between levels.
    QSet<QChar> taken;
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const QString text = shown(action->text());
        const qsizetype at = chooseLetter(text, taken);
        if (at < 0) {
            // Written back even without a letter, which removes a mark left from an earlier run.
            action->setText(literal(text));
        } else {
            taken.insert(text.at(at).toUpper());
            // Both halves are escaped separately so that only the inserted mark stays single:
            // "Диск & файл" becomes "&Диск && файл".
            action->setText(literal(text.left(at)) + Mark + literal(text.mid(at)));
        }
        if (QMenu* sub = action->menu())
            mark(sub);
    }
}

} // namespace

QString shown(const QString& marked)
{
    QString text;
    text.reserve(marked.size());
    for (qsizetype at = 0; at < marked.size(); ++at) {
        if (marked.at(at) == Mark && at + 1 < marked.size())
            ++at; // the mark goes; of "&&" one "&" stays
        else if (marked.at(at) == Mark)
            continue;
        text += marked.at(at);
    }
    return text;
}

QString caption(const QAction* action)
{
    return shown(action->text());
}

QString caption(const QMenu* menu)
{
    return shown(menu->title());
}

QString literal(const QString& caption)
{
    return QString(caption).replace(Mark, QStringLiteral("&&"));
}

QChar letter(const QString& marked)
{
    for (qsizetype at = 0; at + 1 < marked.size(); ++at) {
        if (marked.at(at) != Mark)
            continue;
        if (marked.at(at + 1) != Mark)
            return marked.at(at + 1).toUpper();
        // Steps over the second half of "&&", which would otherwise be taken for a mark: "A&&B&C"
        // gives "C".
        ++at;
    }
    return {};
}

void mark(QMenu* menu)
{
    markActions(menu->actions());
}

void mark(QMenuBar* bar)
{
    markActions(bar->actions());
}

} // namespace korvel::menu_letters
