/*
 * Runs an action directly when the caller is already on the worker's thread, and otherwise posts
 * it as a task.
 */
#include "ads/android/Activity.h"

#include <utility>

namespace ta::ads::android {

Activity::Activity(ThreadHooks hooks) : uiThread_("android-ui", std::move(hooks)) {}

void Activity::RunOnUiThread(std::function<void()> action) {
    if (!action) return;
    if (IsUiThread()) {
        action();
        return;
    }
    uiThread_.Post(std::move(action));
}

}  // namespace ta::ads::android
