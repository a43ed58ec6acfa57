#pragma once

#include <QString>

#include "view/ViewSelection.h"

namespace korvel {

class Tmain;

// The end of a picker's OK: stores the chosen value (already quoted where the
// filter keeps it quoted), sets FilterCode, moves the check mark to the item,
// resets StatusNote and re-runs the view. A StoreError from the view query goes
// to the caller; the selection keeps the new choice.
void applyChosenFilter(Tmain& main, FilterItem item, const QString& storedValue);

// The menu item that carries each filter and sort choice.
QAction* filterAction(Tmain& main, FilterItem item);
QAction* sortAction(Tmain& main, SortItem item);

} // namespace korvel
