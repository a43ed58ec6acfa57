// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Undo.h"

#include "store/engine/StoreError.h"

namespace korvel::undo {

// Keeps a bounded stack of changes that can be taken back and runs the newest one on demand. A
// pushed step goes on top, and once the stack holds more than Limit the bottom one is dropped.
// undoLast runs the top step's checks, then its statements, and removes it on success or when it
// no longer fits. Each change to the stack ends in changed(), which tells the observer if one is
// set.
void UndoHistory::push(UndoStep step)
{
    steps_.push_back(std::move(step));
    if (steps_.size() > Limit)
        steps_.erase(steps_.begin());
    changed();
}

void UndoHistory::clear()
{
    steps_.clear();
    changed();
}

void UndoHistory::setCatalogue(const QString& catalogue)
{
    if (catalogue == catalogue_)
        return;
    catalogue_ = catalogue;
    clear();
}

void UndoHistory::changed() const
{
    if (observer_)
        observer_();
}

QString UndoHistory::nextWhat() const
{
    return steps_.empty() ? QString() : steps_.back().what;
}

QString UndoHistory::undoLast(Query& query)
{
    if (steps_.empty())
        return {};
    const UndoStep& step = steps_.back();
    // A copy, because pop_back below destroys the step the reference points to and the text is
    // still needed after that.
    QString what = step.what;
    try {
        const std::vector<UndoAction>& actions = step.actions;
        for (size_t i = actions.size(); i-- > 0;) {
            if (actions[i].check)
                actions[i].check(query);
        }
        // The statements check again under their own locks: a row another
        // program changed since the check is refused here just as well.
        for (size_t i = actions.size(); i-- > 0;)
            actions[i].apply(query);
    } catch (const StoreError& error) {
        if (error.kind() != StoreError::Kind::NotFound)
            throw;
        steps_.pop_back();
        changed();
        throw StoreError(StoreError::Kind::NotFound,
                         QStringLiteral("Нельзя отменить последнее изменение (%1): диски "
                                        "изменены другой программой или база данных упакована. "
                                        "Ничего не изменено.\r%2")
                             .arg(what, error.text()));
    }
    steps_.pop_back();
    changed();
    return what;
}

} // namespace korvel::undo
