#pragma once

#include "view/ValuePicker.h"

namespace korvel {

class Tmain;

// The picker of a holder for the "Отбор" menu; created once at start-up
// (see shell/Windows.h) and reused for the whole run.
class Tsel_user : public ValuePicker
{
    Q_OBJECT

public:
    Tsel_user(AppState& state, Tmain& main);
};

} // namespace korvel
