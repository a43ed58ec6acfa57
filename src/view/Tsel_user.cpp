/*
 * Ties the shared picker window to ChooseUser, reading over the main window's connection and
 * returning the choice through applyChosenFilter.
 */
#include "view/Tsel_user.h"

#include "shell/Tmain.h"
#include "view/ViewCommands.h"

namespace korvel {

Tsel_user::Tsel_user(AppState& state, Tmain& main)
    : ValuePicker(
          pickerConfig(FilterItem::ChooseUser), state, main.connection(),
          [&main](FilterItem item, const QString& value) { applyChosenFilter(main, item, value); },
          &main)
{
}

} // namespace korvel
