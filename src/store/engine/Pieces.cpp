// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/engine/Pieces.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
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

namespace {

// Items 0 to count - 1 of one pass, each done once by whichever thread takes
// it next; the threads that help hold it shared, so it outlives the last one.
class Job
{
public:
    Job(size_t count, std::function<void(size_t)> item) : count_(count), item_(std::move(item)) {}

    // Does items until none is left to take.
    void workOn()
    {
        for (size_t i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
            item_(i);
            if (finished_.fetch_add(1) + 1 == count_) {
                const std::lock_guard lock(mutex_);
                allDone_.notify_all();
            }
        }
    }
    bool allTaken() const { return next_.load() >= count_; }
    // Returns once every item is done, those other threads took among them.
    void wait()
    {
        std::unique_lock lock(mutex_);
        allDone_.wait(lock, [&] { return finished_.load() == count_; });
    }

private:
    const size_t count_;
    const std::function<void(size_t)> item_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> finished_{0};
    std::mutex mutex_;
    std::condition_variable allDone_;
};

// Threads started once and kept for the process, each waiting for a job to
// help with: starting threads for every pass cost more than a short pass
// (the stacks and the memory arenas of new threads are mapped afresh each
// time). The caller of a pass works on it too, so a pass is done even when
// every kept thread is busy with another, or none could be started.
class Helpers
{
public:
    static Helpers& shared()
    {
        // Never destroyed: its threads wait for work until the process ends.
        static Helpers* helpers = new Helpers(size_t(threads()) - 1);
        return *helpers;
    }

    // Asks up to helpers kept threads to work on the job beside the caller.
    void ask(const std::shared_ptr<Job>& job, size_t helpers)
    {
        helpers = std::min(helpers, started_);
        if (helpers == 0)
            return;
        {
            const std::lock_guard lock(mutex_);
            for (size_t h = 0; h < helpers; ++h)
                asked_.push_back(job);
        }
        if (helpers == 1)
            askedChanged_.notify_one();
        else
            askedChanged_.notify_all();
    }

private:
    explicit Helpers(size_t count)
    {
        for (size_t t = 0; t < count; ++t) {
            try {
                std::thread(&Helpers::serve, this).detach();
                ++started_;
            } catch (const std::system_error&) {
                break; // no more threads to be had: the callers do more themselves
            }
        }
    }

    void serve()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                askedChanged_.wait(lock, [&] { return !asked_.empty(); });
                job = std::move(asked_.front());
                asked_.pop_front();
            }
            if (!job->allTaken())
                job->workOn();
        }
    }

    size_t started_ = 0;
    std::mutex mutex_;
    std::condition_variable askedChanged_;
    std::deque<std::shared_ptr<Job>> asked_;
};

// Runs item(0) to item(count - 1) on the calling thread and up to count - 1
// kept threads, and returns when all are done.
void together(size_t count, std::function<void(size_t)> item)
{
    const auto job = std::make_shared<Job>(count, std::move(item));
    Helpers::shared().ask(job, count - 1);
    job->workOn();
    job->wait();
}

} // namespace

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
    if (pieceCount == 1)
        one(0);
    else
        together(pieceCount, one);
    for (const std::exception_ptr& e : failed) {
        if (e)
            std::rethrow_exception(e);
    }
}

namespace {

// The pieces of one runInOrder: which is the next to begin, which the next
// to hand on, and which of those between are done. After a failure no new
// piece is begun, and the pieces before the failing one are still handed
// on, as a single thread would have handed them on before it failed.
class OrderedPieces
{
public:
    OrderedPieces(size_t count, size_t pieceSize, size_t slots)
        : count_(count), pieceSize_(std::max<size_t>(pieceSize, 1)),
          pieces_((count + pieceSize_ - 1) / pieceSize_), end_(pieces_),
          done_(std::max<size_t>(slots, 1))
    {
    }

    // A helper's part: pieces until none is left to begin.
    void work(const std::function<void(size_t, size_t, size_t, size_t)>& make)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopped() || canBegin(); });
            if (stopped())
                return;
            beginOne(lock, make);
        }
    }

    // The calling thread's part: every piece handed on in order, making
    // pieces itself while the next one is not done.
    void handOn(const std::function<void(size_t, size_t, size_t, size_t)>& make,
                const std::function<void(size_t, size_t)>& take)
    {
        std::unique_lock lock(mutex_);
        while (handed_ < end_) {
            const size_t slot = handed_ % done_.size();
            if (done_[slot]) {
                lock.unlock();
                try {
                    take(handed_, slot);
                } catch (...) {
                    lock.lock();
                    fail(handed_, std::current_exception());
                    break;
                }
                lock.lock();
                done_[slot] = false;
                ++handed_;
                changed_.notify_all();
            } else if (canBegin()) {
                beginOne(lock, make);
            } else {
                changed_.wait(lock, [&] { return handed_ >= end_ || done_[slot]; });
            }
        }
        finished_ = true;
        changed_.notify_all();
    }

    std::exception_ptr failure() const { return failure_; }

private:
    bool stopped() const { return failure_ || finished_ || begun_ >= pieces_; }
    bool canBegin() const { return !stopped() && begun_ < handed_ + done_.size(); }

    void beginOne(std::unique_lock<std::mutex>& lock,
                  const std::function<void(size_t, size_t, size_t, size_t)>& make)
    {
        const size_t piece = begun_++;
        const size_t slot = piece % done_.size();
        lock.unlock();
        std::exception_ptr failed;
        try {
            const size_t first = piece * pieceSize_;
            make(piece, first, std::min(count_, first + pieceSize_), slot);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        if (failed)
            fail(piece, failed);
        else
            done_[slot] = true;
        changed_.notify_all();
    }
    // The earliest failing piece is where handing on ends.
    void fail(size_t piece, std::exception_ptr failure)
    {
        if (piece < end_) {
            end_ = piece;
            failure_ = std::move(failure);
        }
        changed_.notify_all();
    }

    const size_t count_;
    const size_t pieceSize_;
    const size_t pieces_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t end_;             // one past the last piece to hand on
    std::vector<bool> done_; // by slot
    size_t begun_ = 0;
    size_t handed_ = 0;
    bool finished_ = false;
    std::exception_ptr failure_;
};

} // namespace

void runInOrder(
    size_t count, size_t pieceSize, size_t threadCount, size_t slots,
    const std::function<void(size_t piece, size_t first, size_t last, size_t slot)>& work,
    const std::function<void(size_t piece, size_t slot)>& handOn)
{
    OrderedPieces pieces(count, pieceSize, slots);
    const size_t helpers = threadCount > 1 ? threadCount - 1 : 0;
    const auto job = std::make_shared<Job>(helpers, [&](size_t) { pieces.work(work); });
    Helpers::shared().ask(job, helpers);
    pieces.handOn(work, handOn);
    // A helper's part no kept thread took ends at once: everything is handed on.
    job->workOn();
    job->wait();
    if (pieces.failure())
        std::rethrow_exception(pieces.failure());
}

} // namespace korvel::pieces
