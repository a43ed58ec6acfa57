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
// consecutive ranges that split [0, count) evenly, shared between the
// calling thread and threads kept for the process (started at the first
// pass, so a pass pays for no thread's start), and returns when all have
// finished. What the first failing piece threw is thrown again.
void run(size_t count, size_t pieceCount,
         const std::function<void(size_t piece, size_t first, size_t last)>& work);

// Work on consecutive pieces of [0, count), pieceSize items each, on up to
// threadCount threads (the calling thread among them), each piece handed on
// in its order on the calling thread once it is done: work(piece, first,
// last, slot) makes it, handOn(piece, slot) takes it. Threads take the next
// piece as they finish one, so a slow thread holds no others up. At most
// slots pieces are made or waiting at once, each in its own slot
// (0 to slots - 1), which bounds the memory they hold. After a failure no
// new piece is begun, the pieces before the failing one are still handed on
// (as one thread would have), and what the earliest failing piece threw is
// thrown again once every thread has stopped.
void runInOrder(
    size_t count, size_t pieceSize, size_t threadCount, size_t slots,
    const std::function<void(size_t piece, size_t first, size_t last, size_t slot)>& work,
    const std::function<void(size_t piece, size_t slot)>& handOn);

} // namespace pieces
} // namespace korvel
