/*
 * Ties the shared picker window to ChooseType; only the table row differs, and the accepted text
 * goes on through applyChosenFilter.
 */
#include "view/Tsel_typ.h"

#include "shell/Tmain.h"
#include "view/ViewCommands.h"

namespace korvel {

Tsel_typ::Tsel_typ(AppState& state, Tmain& main)
    : ValuePicker(
          pickerConfig(FilterItem::ChooseType), state, main.connection(),
          [&main](FilterItem item, const QString& value) { applyChosenFilter(main, item, value); },
          &main)
{
}

} // namespace korvel
