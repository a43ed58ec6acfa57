// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace korvel {

class Query;

namespace undo {

// One part of taking a change back: check looks whether the change can still
// be taken back (it throws StoreError, kind not found, when the rows are no
// longer as the change left them: another program changed them, or the table
// was packed), apply runs the statements that take it back. Every check of a
// step runs before its first apply, so a step that no longer fits changes
// nothing.
struct UndoAction
{
    std::function<void(Query&)> check;
    std::function<void(Query&)> apply;
};

// One change the user made, as one step back: what it was, for the status bar
// («удаление диска «Джаз»»), and its actions, taken back last first. A change
// that also wrote another table (the loan history) adds an action of its own.
struct UndoStep
{
    QString what;
    std::vector<UndoAction> actions;
};

// The changes made in this run, last on top. It belongs to one catalogue:
// opening, creating or restoring another forgets it.
class UndoHistory
{
public:
    void push(UndoStep step);
    bool canUndo() const { return !steps_.empty(); }
    // What the next undo takes back; "" when there is nothing.
    QString nextWhat() const;
    // Takes the last step back on query and returns what it was. When the step
    // no longer fits it throws StoreError (not found) saying so, changes
    // nothing and leaves the history (the step is gone: it never fits again).
    // Other failures (the file in use, no permission) throw as they are and
    // keep the step for another try.
    QString undoLast(Query& query);
    void clear();
    size_t size() const { return steps_.size(); }

    // The catalogue (its folder and table) the steps belong to: naming
    // another forgets every step, since none of them fits its rows.
    void setCatalogue(const QString& catalogue);
    // Called after every push, undo and clear, so the window can show whether
    // there is something to undo.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    // How many steps are kept; the oldest go first.
    static constexpr size_t Limit = 100;

private:
    void changed() const;

    std::vector<UndoStep> steps_;
    QString catalogue_;
    std::function<void()> observer_;
};

} // namespace undo
} // namespace korvel
