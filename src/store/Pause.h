// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvel {

// The splash waits: a pause that handles no events. Tests pass one that returns at once.
class Pause
{
public:
    virtual ~Pause() = default;
    virtual void wait(int milliseconds) = 0;
};

class ThreadPause : public Pause
{
public:
    void wait(int milliseconds) override;
};

} // namespace korvel
