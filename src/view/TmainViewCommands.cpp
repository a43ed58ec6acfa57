#include "shell/Tmain.h"

// The main window's handlers for the view selection, the grid behaviour and quick search.
// Empty until their layer fills them in.

namespace korvel {

void Tmain::MenuSel() {}

void Tmain::MenuUnChk() {}

void Tmain::SortUnChk() {}

void Tmain::TableClr() {}

void Tmain::N21Click() {}

void Tmain::N22Click() {}

void Tmain::N50Click() {}

void Tmain::N34Click() {}

void Tmain::N70Click() {}

void Tmain::N35Click() {}

void Tmain::N71Click() {}

void Tmain::N44Click() {}

void Tmain::N9Click() {}

void Tmain::N11Click() {}

void Tmain::N12Click() {}

void Tmain::J1Click() {}

void Tmain::N37Click() {}

void Tmain::N15Click() {}

void Tmain::N14Click() {}

void Tmain::N16Click() {}

void Tmain::N17Click() {}

void Tmain::CD1Click() {}

void Tmain::N33Click() {}

void Tmain::N48Click() {}

void Tmain::N68Click() {}

void Tmain::N19Click() {}

void Tmain::N60Click() {}

void Tmain::N23Click() {}

void Tmain::N47Click() {}

void Tmain::N46Click() {}

void Tmain::t1TitleClick(int column)
{
    Q_UNUSED(column);
}

void Tmain::t1CellClick(int column)
{
    Q_UNUSED(column);
}

void Tmain::t1MouseMove() {}

void Tmain::PopupMenu1Popup() {}

void Tmain::searchClick() {}

void Tmain::finderChange() {}

} // namespace korvel
