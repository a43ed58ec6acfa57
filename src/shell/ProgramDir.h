#pragma once

#include <QString>

namespace korvel {

// The program folder that holds base.ini, ending in '/': the executable's folder
// when it is writable (a portable install), otherwise the per-user configuration
// folder, created when missing.
QString resolveProgramDir();

} // namespace korvel
