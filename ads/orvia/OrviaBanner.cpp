/*
 * Keeps one banner with two separate states: which placement is loaded, and whether a surface is
 * on the board. Load ends on the worker in FinishLoad, which records the placement; Show then
 * needs that same placement and adds a surface if there is none. Hide removes the surface and, on
 * request, forgets the load. mutex_ guards these fields, and user callbacks run as worker tasks
 * outside it, so they can call back into the banner.
 */
#include "ads/orvia/OrviaBanner.h"

#include "ads/orvia/OrviaContext.h"

#include <utility>

namespace ta::ads::orvia {

namespace {

constexpr int bannerWidth = 320;
constexpr int bannerHeight = 50;

ScreenAnchor AnchorOf(BannerPosition position) {
    switch (position) {
        case BannerPosition::topLeft:
            return ScreenAnchor::topLeft;
        case BannerPosition::topCentre:
            return ScreenAnchor::topCentre;
        case BannerPosition::topRight:
            return ScreenAnchor::topRight;
        case BannerPosition::bottomLeft:
            return ScreenAnchor::bottomLeft;
        case BannerPosition::bottomCentre:
            return ScreenAnchor::bottomCentre;
        case BannerPosition::bottomRight:
            return ScreenAnchor::bottomRight;
        case BannerPosition::centre:
            return ScreenAnchor::centre;
    }
    // Reached only by a value that matches no case; it gives the same anchor as the banner's
    // initial position.
    return ScreenAnchor::bottomCentre;
}

}  // namespace

void OrviaBanner::Report(std::function<void()> callback) {
    // An empty callback is dropped here, so callers need not check. Posting rather than calling
    // also lets the click handler use this while it holds mutex_.
    if (callback) context_.worker.Post(std::move(callback));
}

void OrviaBanner::Load(const std::string& placementId, BannerLoadOptions options) {
    auto fail = [&](const std::string& message) {
        if (auto onError = std::move(options.errorCallback)) Report([onError, message] { onError(message); });
    };
    // A load that fails, here or below, leaves an earlier loaded banner and its surface as they
    // were.
    if (!context_.initialized) return fail("Orvia Ads is not initialised.");
    if (placementId.empty()) return fail("The banner placement id is empty.");
    if (!context_.fill.NextFills()) {
        if (auto onError = std::move(options.errorCallback)) {
            context_.worker.PostAfter(context_.settings.loadDelay, [onError, placementId] {
                onError("No fill for banner placement '" + placementId + "'.");
            });
        }
        return;
    }
    context_.worker.PostAfter(context_.settings.loadDelay, [this, placementId, options = std::move(options)] {
        FinishLoad(placementId, options);
    });
}

void OrviaBanner::FinishLoad(const std::string& placementId, BannerLoadOptions options) {
    {
        std::lock_guard lock(mutex_);
        // State is set and the lock released before the callback, so loadCallback can show this
        // placement at once.
        isLoaded_ = true;
        loadedPlacement_ = placementId;
    }
    if (options.loadCallback) options.loadCallback();
}

void OrviaBanner::Show(const std::string& placementId, BannerOptions options) {
    // Copied first because options is moved into shownWith_ below, while the report is made after
    // the lock is released.
    std::function<void()> onShown = options.showCallback;
    {
        std::lock_guard lock(mutex_);
        if (!isLoaded_ || loadedPlacement_ != placementId) return;
        shownWith_ = std::move(options);
        // A banner already on screen keeps its surface: showing it again replaces the stored
        // callbacks and reports it shown once more, without adding a second surface.
        if (surface_ == 0) {
            surface_ = context_.board.Add({.kind = AdKind::banner,
                                           .network = AdNetwork::orvia,
                                           .label = "Orvia Test Ad: " + placementId,
                                           .fullScreen = false,
                                           .anchor = AnchorOf(position_),
                                           .width = bannerWidth,
                                           .height = bannerHeight,
                                           .onClose = {},
                                           .onClick = [this] {
                                               std::lock_guard clickLock(mutex_);
                                               // Read at click time, so the callbacks of the latest
                                               // Show apply and not those given when the surface
                                               // was added.
                                               Report(shownWith_.clickCallback);
                                           }});
        }
    }
    Report(std::move(onShown));
}

void OrviaBanner::Hide(bool destroy) {
    std::function<void()> onHidden;
    SurfaceBoard::Id shown = 0;
    {
        std::lock_guard lock(mutex_);
        // Taking the id and leaving 0 makes a repeated Hide find nothing to remove or report. The
        // destroy step below still applies when no banner is on screen.
        shown = std::exchange(surface_, 0);
        if (shown != 0) onHidden = shownWith_.hideCallback;
        if (destroy) {
            isLoaded_ = false;
            loadedPlacement_.clear();
        }
    }
    if (shown == 0) return;
    context_.board.Remove(shown);
    Report(std::move(onHidden));
}

void OrviaBanner::SetPosition(BannerPosition newPosition) {
    std::lock_guard lock(mutex_);
    position_ = newPosition;
    // Done under the lock so that Hide cannot take the surface between the check and the move.
    // With no surface, the stored position is used by the next Show that adds one.
    if (surface_ != 0) context_.board.Move(surface_, AnchorOf(position_));
}

bool OrviaBanner::IsLoaded() const {
    std::lock_guard lock(mutex_);
    return isLoaded_;
}

}  // namespace ta::ads::orvia
