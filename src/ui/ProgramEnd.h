// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvel {

// Ends the program. Some errors and the user-name dialog's exit button end it at
// once, skipping the exit splash; the exit splash ends it after its pause. The
// program's form leaves the event loop; tests pass one that only records the end.
//
// Code that asked for the end checks ended() after every modal step that could
// have asked for it, so nothing more is written once the program is ending.
class ProgramEnd
{
public:
    virtual ~ProgramEnd() = default;

    void end(int exitCode = 0)
    {
        if (ended_)
            return;
        ended_ = true;
        exitCode_ = exitCode;
        leave(exitCode);
    }
    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }

protected:
    virtual void leave(int exitCode) = 0;

private:
    bool ended_ = false;
    int exitCode_ = 0;
};

// Hides every window and leaves the event loops (modal dialogs' loops included).
class ApplicationEnd : public ProgramEnd
{
protected:
    void leave(int exitCode) override;
};

} // namespace korvel
