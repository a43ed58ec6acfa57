/*
 * Ties the shared picker window to ChooseGenre, with the main window as parent, source of the
 * connection and receiver of the choice.
 */
#include "view/Tsel_gen.h"

#include "shell/Tmain.h"
#include "view/ViewCommands.h"

namespace korvel {

Tsel_gen::Tsel_gen(AppState& state, Tmain& main)
    : ValuePicker(
          pickerConfig(FilterItem::ChooseGenre), state, main.connection(),
          [&main](FilterItem item, const QString& value) { applyChosenFilter(main, item, value); },
          &main)
{
}

} // namespace korvel
