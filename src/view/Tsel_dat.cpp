/*
 * Ties the shared picker window to ChooseRecordDate: OK sends the text through the callback to
 * applyChosenFilter on the main window.
 */
#include "view/Tsel_dat.h"

#include "shell/Tmain.h"
#include "view/ViewCommands.h"

namespace korvel {

Tsel_dat::Tsel_dat(AppState& state, Tmain& main)
    : ValuePicker(
          pickerConfig(FilterItem::ChooseRecordDate), state, main.connection(),
          [&main](FilterItem item, const QString& value) { applyChosenFilter(main, item, value); },
          &main)
{
}

} // namespace korvel
