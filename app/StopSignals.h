#pragma once
#include "engine/core/Subsystem.h"

// SIGINT and SIGTERM end the game as closing its window does, headless or not: the frame loop ends, the
// App and then the embedded services shut down in order, and the process exits 0. A second signal ends
// the process at once, the default way, for a shutdown that hangs.
class StopSignals : public ta::Subsystem {
public:
    // Process-wide, before any other thread starts: every thread inherits the two signals blocked, so none
    // of them has a call cut short, and one thread of this file's own waits for them.
    static void Install();
    // The signal that asked for the stop; 0 while none has come.
    static int Received();

    void OnInput(ta::App& app) override;

private:
    bool stopping_ = false;
};
