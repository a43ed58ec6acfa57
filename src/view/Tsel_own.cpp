#include "view/Tsel_own.h"

#include "shell/Tmain.h"

namespace korvel {

Tsel_own::Tsel_own(AppState& state, Tmain& main) : QDialog(&main), state_(state), main_(main) {}

} // namespace korvel
