// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Pause.h"

#include <chrono>
#include <thread>

namespace korvel {

// Blocks the calling thread for at least the given time; zero returns immediately.
void ThreadPause::wait(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace korvel
