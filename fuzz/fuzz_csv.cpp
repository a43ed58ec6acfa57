// SPDX-License-Identifier: GPL-3.0-or-later
#include "bodies/CsvInput.h"

// Passes each fuzzer input unchanged to csvInput, then reports it accepted.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvel::fuzz::csvInput(data, size);
    return 0;
}
