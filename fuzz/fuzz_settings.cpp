// SPDX-License-Identifier: GPL-3.0-or-later
#include "bodies/SettingsInput.h"

// Passes each fuzzer input unchanged to settingsInput, then returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvel::fuzz::settingsInput(data, size);
    return 0;
}
