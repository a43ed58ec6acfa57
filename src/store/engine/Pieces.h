// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>

namespace korvel {

// A long pass over the records of a large table shared among a few threads:
// the pass is bound by waiting for memory, and each processor waits for its
// own share. Small passes run on the calling thread alone.
namespace pieces {

// The threads a pass may use: the processors this process may run on, at
// most eight.
int threads();

// How many pieces a pass over count items takes when each piece holds at
// least smallest items: 1 (the calling thread alone) up to threads(), or up
// to most.
size_t countFor(size_t count, size_t smallest, size_t most = 8);

// Calls work(piece, first, last) for each of the given number of pieces,
// consecutive ranges that split [0, count) evenly, each on a thread of its
// own (piece 0 on the calling thread), and returns when all have finished.
// What the first failing piece threw is thrown again.
void run(size_t count, size_t pieceCount,
         const std::function<void(size_t piece, size_t first, size_t last)>& work);

} // namespace pieces
} // namespace korvel
