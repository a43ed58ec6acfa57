/*
 * Ties the shared picker window to ChooseReturnDate; its callback captures the main window by
 * reference and hands it the accepted text.
 */
#include "view/Tsel_dat2.h"

#include "shell/Tmain.h"
#include "view/ViewCommands.h"

namespace korvel {

Tsel_dat2::Tsel_dat2(AppState& state, Tmain& main)
    : ValuePicker(
          pickerConfig(FilterItem::ChooseReturnDate), state, main.connection(),
          [&main](FilterItem item, const QString& value) { applyChosenFilter(main, item, value); },
          &main)
{
}

} // namespace korvel
