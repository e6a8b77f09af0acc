/*
 * Takes an ad through its single show as a state machine guarded by the mutex: ready, opening,
 * open, used, or destroyed. StartShow() claims the SDK's one full-screen slot and posts Open(),
 * which puts the creative on the board, schedules the reward and the automatic close, and raises
 * the opened event. Close() undoes this and posts the closed event. A claimed slot is given back
 * by Open() when opening fails, and otherwise by Close().
 */
#include "ads/mobile/FullScreenAd.h"

#include "ads/mobile/MobileCore.h"

#include <utility>

namespace ta::ads::mobile {

namespace {
const char* LabelOf(AdKind kind) {
    return kind == AdKind::rewarded ? "Test Ad: Rewarded" : "Test Ad: Interstitial";
}
}  // namespace

FullScreenAd::FullScreenAd(const detail::Key&, std::weak_ptr<detail::MobileCore> core, AdKind kind,
                           ResponseInfo response)
    : core_(std::move(core)), kind_(kind), response_(std::move(response)) {}

bool FullScreenAd::CanShowAd() const {
    auto sdk = core_.lock();
    // The full-screen slot is not consulted here, so a show can still be refused after a true
    // answer because another ad holds it.
    if (!sdk || sdk->IsShutDown()) return false;
    std::lock_guard lock(mutex_);
    return state_ == State::ready;
}

void FullScreenAd::Unsubscribe(SubscriptionId id) {
    opened_.Unsubscribe(id);
    closed_.Unsubscribe(id);
    failed_.Unsubscribe(id);
}

void FullScreenAd::StartShow(RewardCallback onReward) {
    auto sdk = core_.lock();
    if (!sdk) return;  // No SDK thread is left to report anything on.
    std::optional<AdError> refusal;
    {
        std::lock_guard lock(mutex_);
        // The claim is tried last, so an ad refused for its own state takes no slot that it would
        // have to give back.
        if (state_ == State::destroyed) {
            refusal = AdError{AdErrorCode::adDestroyed, "The ad has been destroyed."};
        } else if (state_ != State::ready) {
            refusal = AdError{AdErrorCode::adAlreadyUsed, "The ad has already been shown."};
        } else if (!sdk->ClaimFullScreen()) {
            // The state stays ready, so this ad can be shown once the other has closed.
            refusal = AdError{AdErrorCode::anotherAdShowing, "Another full-screen ad is being shown."};
        } else {
            state_ = State::opening;
        }
    }
    if (refusal) {
        RaiseFailed(std::move(*refusal));
        return;
    }
    // Destroy() may come during this delay. The task still runs, finds the destroyed state and
    // gives the slot back.
    sdk->Worker().PostAfter(
        sdk->Settings().showDelay,
        [self = shared_from_this(), onReward = std::move(onReward)] { self->Open(onReward); });
}

void FullScreenAd::Open(const RewardCallback& onReward) {
    auto sdk = core_.lock();
    if (!sdk) return;
    const MobileAdsSettings& settings = sdk->Settings();
    std::optional<AdError> failure;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::destroyed) {
            failure = AdError{AdErrorCode::adDestroyed, "The ad was destroyed before it could open."};
        } else if (settings.showFails) {
            state_ = State::used;
            failure = AdError{AdErrorCode::showFailed, "Test mode: the ad failed to show."};
        } else {
            state_ = State::open;
            std::weak_ptr<FullScreenAd> weak = weak_from_this();
            surface_ = sdk->Board().Add({.kind = kind_,
                                         .network = AdNetwork::mobile,
                                         .label = LabelOf(kind_),
                                         .fullScreen = true,
                                         .onClose =
                                             [weak] {
                                                 if (auto ad = weak.lock()) ad->Close();
                                             },
                                         .onClick = {}});
        }
    }
    if (failure) {
        // Released before the event, so that a failure handler can claim the slot for another ad.
        sdk->ReleaseFullScreen();
        failed_.Raise(*failure);
        return;
    }
    if (onReward) {
        sdk->Worker().PostAfter(settings.rewardAfter,
                                [self = shared_from_this(), onReward] { self->GrantIfOpen(onReward); });
    }
    // Both delays count from the opening. With 5 seconds to the reward and 3 to the close, the ad
    // closes first and GrantIfOpen() gives nothing; with equal delays the reward, posted first, is
    // granted.
    if (settings.autoCloseAfter) {
        sdk->Worker().PostAfter(*settings.autoCloseAfter, [self = shared_from_this()] { self->Close(); });
    }
    // Let go here so that this call does not keep the core alive while handlers run.
    sdk.reset();
    opened_.Raise();
}

void FullScreenAd::GrantIfOpen(const RewardCallback& onReward) {
    auto sdk = core_.lock();
    if (!sdk) return;
    const Reward reward = sdk->Settings().reward;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::open) return;  // Closed before the reward was earned.
    }
    sdk.reset();
    onReward(reward);
}

bool FullScreenAd::Close() {
    auto sdk = core_.lock();
    if (!sdk) return false;
    SurfaceBoard::Id shown = 0;
    {
        std::lock_guard lock(mutex_);
        // The close button, the automatic close and Destroy() may all get here; the first to find
        // the ad open does the work, so the slot is released once.
        if (state_ != State::open) return false;
        state_ = State::used;
        shown = std::exchange(surface_, 0);
    }
    sdk->Board().Remove(shown);
    sdk->ReleaseFullScreen();
    // If another thread closes the ad while Open() is still raising the opened event, this task
    // waits for Open() to return, which keeps opened before closed.
    sdk->Worker().Post([self = shared_from_this()] { self->closed_.Raise(); });
    return true;
}

void FullScreenAd::Destroy() {
    bool wasOpen = false;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::open) {
            // The state must stay open for now: Close() acts on an open ad only, and marking it
            // destroyed first would leave the creative on screen and the slot taken.
            wasOpen = true;
        } else {
            state_ = State::destroyed;
        }
    }
    if (wasOpen) {
        Close();
        std::lock_guard lock(mutex_);
        state_ = State::destroyed;
    }
}

void FullScreenAd::RaiseFailed(AdError error) {
    auto sdk = core_.lock();
    if (!sdk) return;
    sdk->Worker().Post([self = shared_from_this(), error = std::move(error)] { self->failed_.Raise(error); });
}

}  // namespace ta::ads::mobile
