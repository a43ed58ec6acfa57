#include "view/Tsel_typ.h"

#include "shell/Tmain.h"

namespace korvel {

Tsel_typ::Tsel_typ(AppState& state, Tmain& main) : QDialog(&main), state_(state), main_(main) {}

} // namespace korvel
