#include "view/Tsel_gen.h"

#include "shell/Tmain.h"

namespace korvel {

Tsel_gen::Tsel_gen(AppState& state, Tmain& main) : QDialog(&main), state_(state), main_(main) {}

} // namespace korvel
