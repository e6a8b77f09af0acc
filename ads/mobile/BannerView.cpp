/*
 * Turns three flags, loaded, visible and destroyed, into at most one entry on the SDK's board.
 * LoadAd() settles the fill at once and posts FinishLoad() to the worker, which updates the flag
 * and then raises the outcome. Show(), Hide() and Destroy() also change their flag under the
 * mutex, then let SyncSurface() add or remove the entry to match.
 */
#include "ads/mobile/BannerView.h"

#include "ads/mobile/MobileCore.h"

#include <optional>
#include <utility>

namespace ta::ads::mobile {

namespace {
ScreenAnchor AnchorOf(AdPosition position) {
    switch (position) {
        case AdPosition::top:
            return ScreenAnchor::topCentre;
        case AdPosition::bottom:
            return ScreenAnchor::bottomCentre;
        case AdPosition::topLeft:
            return ScreenAnchor::topLeft;
        case AdPosition::topRight:
            return ScreenAnchor::topRight;
        case AdPosition::bottomLeft:
            return ScreenAnchor::bottomLeft;
        case AdPosition::bottomRight:
            return ScreenAnchor::bottomRight;
        case AdPosition::centre:
            return ScreenAnchor::centre;
    }
    return ScreenAnchor::bottomCentre;
}
}  // namespace

BannerView::BannerView(const detail::Key&, std::weak_ptr<detail::MobileCore> core, std::string adUnitId,
                       AdSize size, AdPosition position)
    : core_(std::move(core)), adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

// A view that its owner lets go of leaves the screen with it.
BannerView::~BannerView() {
    // No lock is needed: a pending load holds a shared pointer to the view, so this cannot run
    // until that task has finished or been dropped.
    if (auto sdk = core_.lock(); sdk && surface_ != 0) sdk->Board().Remove(surface_);
}

void BannerView::LoadAd(const AdRequest&) {
    auto sdk = core_.lock();
    if (!sdk) return;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
    }
    // Reported through the worker like the other outcomes, so no handler runs before LoadAd()
    // returns. Such a request uses up no fill decision.
    if (adUnitId_.empty()) {
        sdk->Worker().Post([self = shared_from_this()] {
            self->loadFailed_.Raise(
                {AdErrorCode::invalidRequest, "Invalid request: the ad unit id is empty."});
        });
        return;
    }
    // Decided at the call and carried to the task by value, so the order of requests counts, not
    // the order in which loads finish.
    const bool fills = sdk->NextFills();
    sdk->Worker().PostAfter(sdk->Settings().loadDelay,
                            [self = shared_from_this(), fills] { self->FinishLoad(fills); });
}

void BannerView::FinishLoad(bool fills) {
    {
        std::lock_guard lock(mutex_);
        // A destroyed view reports nothing. A failed reload keeps the creative already on screen.
        if (destroyed_) return;
        if (fills) {
            isLoaded_ = true;
            SyncSurface();
        }
    }
    // Raised with the mutex released: a handler that calls Show() or Hide() locks it again, and it
    // is not recursive.
    if (fills) {
        loaded_.Raise();
    } else {
        loadFailed_.Raise({AdErrorCode::noFill, "No fill."});
    }
}

void BannerView::Show() {
    std::lock_guard lock(mutex_);
    visible_ = true;
    SyncSurface();
}

void BannerView::Hide() {
    std::lock_guard lock(mutex_);
    visible_ = false;
    SyncSurface();
}

void BannerView::Destroy() {
    std::lock_guard lock(mutex_);
    // Nothing resets this flag, so a later Show() still sets visible_ but puts nothing on the
    // screen.
    destroyed_ = true;
    SyncSurface();
}

bool BannerView::IsLoaded() const {
    std::lock_guard lock(mutex_);
    return isLoaded_ && !destroyed_;
}

void BannerView::Unsubscribe(SubscriptionId id) {
    loaded_.Unsubscribe(id);
    loadFailed_.Unsubscribe(id);
}

void BannerView::SyncSurface() {
    auto sdk = core_.lock();
    if (!sdk) return;
    // A reload finds surface_ already set and leaves the entry alone, so it keeps its place in the
    // draw order. Hide() followed by Show() adds a new entry, drawn after the banners already
    // there.
    const bool onScreen = isLoaded_ && visible_ && !destroyed_;
    if (onScreen && surface_ == 0) {
        surface_ = sdk->Board().Add({.kind = AdKind::banner,
                                     .network = AdNetwork::mobile,
                                     .label = "Test Ad: " + std::to_string(size_.width) + "x" +
                                              std::to_string(size_.height) + " Banner",
                                     .fullScreen = false,
                                     .anchor = AnchorOf(position_),
                                     .width = size_.width,
                                     .height = size_.height,
                                     .onClose = {},
                                     .onClick = {}});
    } else if (!onScreen && surface_ != 0) {
        // Zeroing the id lets a later Show() add the banner again and keeps the destructor from
        // removing it twice.
        sdk->Board().Remove(std::exchange(surface_, 0));
    }
}

}  // namespace ta::ads::mobile
