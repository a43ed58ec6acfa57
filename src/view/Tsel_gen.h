#pragma once

#include "view/ValuePicker.h"

namespace korvel {

class Tmain;

// The picker of a genre for the "Отбор" menu; created once at start-up
// (see shell/Windows.h) and reused for the whole run.
class Tsel_gen : public ValuePicker
{
    Q_OBJECT

public:
    Tsel_gen(AppState& state, Tmain& main);
};

} // namespace korvel
