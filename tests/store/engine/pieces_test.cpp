// SPDX-License-Identifier: GPL-3.0-or-later
// Passes shared among threads: pieces made by whichever thread is free and
// handed on in their order, never more of them held than there are slots,
// and passes begun from several threads at once on the same kept threads.

#include "store/engine/Pieces.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace korvel {
namespace {

// One pass to try: count items cut into pieces of pieceSize. Threads and slots vary independently,
// so a case may have fewer slots than threads.
struct OrderCase
{
    size_t count;
    size_t pieceSize;
    size_t threads;
    size_t slots;
};

class InOrder : public ::testing::TestWithParam<OrderCase>
{
};

// The make callback writes what it was given into its slot, and the hand-on callback reads it
// back. A slot reused too early, a piece out of order or a wrong range therefore shows up as a
// mismatch.
TEST_P(InOrder, EveryPieceIsMadeOnceAndHandedOnInOrderFromItsOwnSlot)
{
    const OrderCase c = GetParam();
    // Rounds up, so a short last piece counts: 1000 items by 7 give 143 pieces, the last holding
    // 6. No items give no pieces.
    const size_t pieceCount = (c.count + c.pieceSize - 1) / c.pieceSize;
    std::vector<std::atomic<int>> made(pieceCount);
    // What each slot holds: the piece made into it, its first and last item.
    std::vector<std::vector<size_t>> slots(c.slots);
    std::vector<size_t> handed;
    // Pieces whose making has begun and whose handing on has not finished; this is what the slots
    // must bound.
    std::atomic<size_t> held{0};
    std::atomic<size_t> mostHeld{0};
    pieces::runInOrder(
        c.count, c.pieceSize, c.threads, c.slots,
        [&](size_t piece, size_t first, size_t last, size_t slot) {
            ASSERT_LT(slot, c.slots);
            const size_t now = ++held;
            size_t most = mostHeld.load();
            // Raises the maximum without a lock. A failed exchange reloads most, so the loop ends
            // once this thread's value is stored or another has recorded one at least as high.
            while (now > most && !mostHeld.compare_exchange_weak(most, now)) {
            }
            ++made[piece];
            // Some pieces take longer, so that later ones are done first.
            if (piece % 5 == 1)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            // Written without a lock: a slot must belong to one piece from its making until it is
            // handed on.
            slots[slot] = {piece, first, last};
        },
        [&](size_t piece, size_t slot) {
            ASSERT_LT(slot, c.slots);
            EXPECT_EQ(slots[slot].at(0), piece)
                << "the slot was made again before it was handed on";
            EXPECT_EQ(slots[slot].at(1), piece * c.pieceSize);
            // The end is exclusive and clipped for the last piece: with 100003 items by 1024,
            // piece 97 runs from 99328 to 100003, not 100352.
            EXPECT_EQ(slots[slot].at(2), std::min(c.count, (piece + 1) * c.pieceSize));
            handed.push_back(piece);
            --held;
        });
    for (size_t p = 0; p < pieceCount; ++p)
        EXPECT_EQ(made[p].load(), 1) << "piece " << p;
    ASSERT_EQ(handed.size(), pieceCount);
    for (size_t p = 0; p < pieceCount; ++p)
        EXPECT_EQ(handed[p], p);
    EXPECT_LE(mostHeld.load(), c.slots);
}

// Covers no items, fewer items than one piece, a single slot shared by two threads, and slots both
// fewer and more than the threads.
INSTANTIATE_TEST_SUITE_P(Pieces, InOrder,
                         ::testing::Values(OrderCase{0, 16, 4, 4}, OrderCase{1, 16, 4, 4},
                                           OrderCase{100, 1, 1, 1}, OrderCase{100, 1, 2, 1},
                                           OrderCase{1000, 7, 8, 3}, OrderCase{1000, 7, 8, 16},
                                           OrderCase{100003, 1024, 8, 12},
                                           OrderCase{100003, 1024, 3, 2}));

TEST(Pieces, AFailureInOrderStopsThePassAndIsThrownAgain)
{
    for (const bool inHandOn : {false, true}) {
        SCOPED_TRACE(inHandOn ? "handing on" : "making");
        std::vector<size_t> handed;
        std::atomic<size_t> madeAfter{0};
        try {
            pieces::runInOrder(
                100000, 10, 8, 8,
                [&](size_t piece, size_t, size_t, size_t) {
                    // The pieces just before are still being made when it fails.
                    if (piece >= 20 && piece < 30)
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    // Some earlier pieces may still be sleeping here, yet they must be handed on
                    // before the exception reaches the caller.
                    if (!inHandOn && piece == 30)
                        throw std::runtime_error("made 30");
                    if (piece > 1000)
                        ++madeAfter;
                },
                [&](size_t piece, size_t) {
                    if (inHandOn && piece == 30)
                        throw std::runtime_error("handed 30");
                    // Comes after the throw, so piece 30 is never recorded and both variants end
                    // with pieces 0 to 29.
                    handed.push_back(piece);
                });
            FAIL() << "nothing thrown";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), inHandOn ? "handed 30" : "made 30");
        }
        ASSERT_EQ(handed.size(), 30u); // those before the failure, in order
        EXPECT_EQ(handed.back(), 29u);
        EXPECT_EQ(madeAfter.load(), 0u); // no piece is begun far past it
    }
}

TEST(Pieces, PassesBegunFromSeveralThreadsAtOnceAreEachDoneWhole)
{
    constexpr size_t Callers = 6;
    constexpr size_t Count = 50000;
    std::vector<std::vector<std::atomic<int>>> worked(Callers);
    // Atomics can be neither copied nor moved, so each inner vector is built at full size and
    // moved in whole.
    for (auto& items : worked)
        items = std::vector<std::atomic<int>>(Count);
    std::vector<std::vector<size_t>> handed(Callers);
    std::vector<std::thread> callers;
    for (size_t c = 0; c < Callers; ++c) {
        // The caller's index is captured by value because the loop goes on changing it; the shared
        // vectors outlive the threads, which are joined below.
        callers.emplace_back([&, c] {
            for (int round = 0; round < 20; ++round) {
                pieces::run(Count, 8, [&](size_t, size_t first, size_t last) {
                    for (size_t i = first; i < last; ++i)
                        ++worked[c][i];
                });
            }
            // Each caller appends only to its own list, so callers need no lock between them;
            // 50000 items by 100 make 500 pieces.
            pieces::runInOrder(
                Count, 100, 4, 4, [](size_t, size_t, size_t, size_t) {},
                [&](size_t piece, size_t) { handed[c].push_back(piece); });
        });
    }
    for (std::thread& t : callers)
        t.join();
    for (size_t c = 0; c < Callers; ++c) {
        // Twenty rounds add one each, so a lost item leaves less than 20 and a repeated one more.
        for (size_t i = 0; i < Count; ++i)
            ASSERT_EQ(worked[c][i].load(), 20) << "caller " << c << ", item " << i;
        ASSERT_EQ(handed[c].size(), Count / 100);
        for (size_t p = 0; p < handed[c].size(); ++p)
            ASSERT_EQ(handed[c][p], p);
    }
}

} // namespace
} // namespace korvel
