// SPDX-License-Identifier: GPL-3.0-or-later
#include "bodies/SourceTableInput.h"

// Passes each fuzzer input unchanged to sourceTableInput, then returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvel::fuzz::sourceTableInput(data, size);
    return 0;
}
