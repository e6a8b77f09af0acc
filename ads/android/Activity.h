#pragma once

#include "ads/common/SerialWorker.h"
#include "ads/common/ThreadHooks.h"

#include <functional>
#include <thread>

namespace ta::ads::android {

// The activity of the Android player: owns the one user-interface thread. Actions run there one at a
// time, in the order they were handed over; the thread stops, dropping what has not run, when the
// activity is destroyed.
class Activity {
public:
    explicit Activity(ThreadHooks hooks = {});

    // As on Android: called on the UI thread the action runs at once, before this returns; from any
    // other thread it is queued behind the actions already waiting. An empty action is ignored.
    void RunOnUiThread(std::function<void()> action);

    bool IsUiThread() const { return uiThread_.IsWorkerThread(); }
    std::thread::id UiThreadId() const { return uiThread_.ThreadId(); }

private:
    SerialWorker uiThread_;
};

}  // namespace ta::ads::android
