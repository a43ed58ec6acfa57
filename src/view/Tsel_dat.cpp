#include "view/Tsel_dat.h"

#include "shell/Tmain.h"

namespace korvel {

Tsel_dat::Tsel_dat(AppState& state, Tmain& main) : QDialog(&main), state_(state), main_(main) {}

} // namespace korvel
