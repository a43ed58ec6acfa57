#include "view/Tsel_dat2.h"

#include "shell/Tmain.h"

namespace korvel {

Tsel_dat2::Tsel_dat2(AppState& state, Tmain& main) : QDialog(&main), state_(state), main_(main) {}

} // namespace korvel
