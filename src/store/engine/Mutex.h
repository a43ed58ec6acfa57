// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/engine/ThreadAnnotations.h"

#include <mutex>

namespace korvel {

// std::mutex as a capability Clang's thread-safety analysis knows (the
// standard library's own carries no attributes), so that members can be
// marked GUARDED_BY it and the check sees every access.
class CAPABILITY("mutex") Mutex
{
public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// Holds a Mutex from its construction to the end of its scope.
class SCOPED_CAPABILITY MutexLock
{
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() RELEASE() { mutex_.unlock(); }

    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

} // namespace korvel
