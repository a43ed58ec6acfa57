#include "view/Tsel_user.h"

#include "shell/Tmain.h"

namespace korvel {

Tsel_user::Tsel_user(AppState& state, Tmain& main) : QDialog(&main), state_(state), main_(main) {}

} // namespace korvel
