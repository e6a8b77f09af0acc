/*
 * Keeps the state shared by the SDK object and its ads, with one mutex guarding the response
 * counter, the full-screen claim and the shutdown flag.
 */
#include "ads/mobile/MobileCore.h"

#include <utility>

namespace ta::ads::mobile::detail {

MobileCore::MobileCore(MobileAdsSettings settings)
    : settings_(std::move(settings)), fill_(settings_.fill), worker_("mobile-ads", settings_.hooks) {}

ResponseInfo MobileCore::NextResponse(const std::string& adUnitId) {
    std::lock_guard lock(mutex_);
    return {.responseId = "test-response-" + std::to_string(++responses_), .adUnitId = adUnitId};
}

bool MobileCore::ClaimFullScreen() {
    std::lock_guard lock(mutex_);
    if (fullScreenBusy_) return false;
    fullScreenBusy_ = true;
    return true;
}

void MobileCore::ReleaseFullScreen() {
    std::lock_guard lock(mutex_);
    fullScreenBusy_ = false;
}

bool MobileCore::IsShutDown() const {
    std::lock_guard lock(mutex_);
    return shutDown_;
}

void MobileCore::Shutdown() {
    {
        // The lock ends before Stop, which may join the worker: a task there that needs mutex_, as
        // NextResponse does, could otherwise never finish.
        std::lock_guard lock(mutex_);
        shutDown_ = true;
    }
    worker_.Stop();
    board_.Clear();
}

}  // namespace ta::ads::mobile::detail
