#pragma once

#include "ads/android/Activity.h"
#include "ads/common/ThreadHooks.h"

#include <utility>

namespace ta::ads::android {

// Stands in for the engine's Android player class: the game asks it for the current activity to run
// work on the Android UI thread. One per App.
class AndroidBridge {
public:
    explicit AndroidBridge(ThreadHooks hooks = {}) : activity_(std::move(hooks)) {}

    Activity& CurrentActivity() { return activity_; }

private:
    Activity activity_;
};

}  // namespace ta::ads::android
