// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/Pieces.h"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace korvel::pieces {

int threads()
{
    static const int count = [] {
        // A container or taskset may give this process fewer processors than
        // the machine has.
        cpu_set_t set;
        CPU_ZERO(&set);
        int usable = 0;
        if (::sched_getaffinity(0, sizeof set, &set) == 0)
            usable = CPU_COUNT(&set);
        if (usable <= 0)
            usable = int(std::thread::hardware_concurrency());
        return std::clamp(usable, 1, 8);
    }();
    return count;
}

size_t countFor(size_t count, size_t smallest, size_t most)
{
    const size_t bound = std::max<size_t>(std::min(size_t(threads()), most), 1);
    return std::clamp<size_t>(count / std::max<size_t>(smallest, 1), 1, bound);
}

void run(size_t count, size_t pieceCount,
         const std::function<void(size_t piece, size_t first, size_t last)>& work)
{
    pieceCount = std::max<size_t>(pieceCount, 1);
    const auto bound = [&](size_t piece) {
        return count / pieceCount * piece + std::min(piece, count % pieceCount);
    };
    std::vector<std::exception_ptr> failed(pieceCount);
    const auto one = [&](size_t piece) {
        try {
            work(piece, bound(piece), bound(piece + 1));
        } catch (...) {
            failed[piece] = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    others.reserve(pieceCount - 1);
    for (size_t piece = 1; piece < pieceCount; ++piece) {
        try {
            others.emplace_back(one, piece);
        } catch (const std::system_error&) {
            one(piece); // no thread to be had: this one does the piece itself
        }
    }
    one(0);
    for (std::thread& t : others)
        t.join();
    for (const std::exception_ptr& e : failed) {
        if (e)
            std::rethrow_exception(e);
    }
}

} // namespace korvel::pieces
