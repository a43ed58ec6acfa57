/*
 * Ties the shared picker window to ChooseOwner; the base class does the listing, and the callback
 * passes the choice to applyChosenFilter.
 */
#include "view/Tsel_own.h"

#include "shell/Tmain.h"
#include "view/ViewCommands.h"

namespace korvel {

Tsel_own::Tsel_own(AppState& state, Tmain& main)
    : ValuePicker(
          pickerConfig(FilterItem::ChooseOwner), state, main.connection(),
          [&main](FilterItem item, const QString& value) { applyChosenFilter(main, item, value); },
          &main)
{
}

} // namespace korvel
