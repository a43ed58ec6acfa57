// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <cstdlib>

// A broken promise of the store found by a fuzz input: said on stderr, then
// abort(), so libFuzzer keeps the input and the replaying test fails on it.
#define KORVEL_FUZZ_CHECK(condition, what)                                                         \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "korvel fuzz check failed: %s (%s:%d)\n", what, __FILE__,         \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
