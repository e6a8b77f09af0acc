#pragma once

#include "ads/common/SurfaceBoard.h"
#include "ads/orvia/OrviaTypes.h"

#include <functional>
#include <mutex>
#include <string>

namespace ta::ads::orvia {

namespace detail {
struct OrviaContext;
}  // namespace detail

struct BannerLoadOptions {
    std::function<void()> loadCallback;
    std::function<void(const std::string& message)> errorCallback;
};

struct BannerOptions {
    std::function<void()> showCallback;
    std::function<void()> hideCallback;
    std::function<void()> clickCallback;
};

// The network's one banner. Its callbacks run on the SDK thread. Load may be called from any thread
// (the game makes it on the Android UI thread); show, hide and position take effect on screen before
// they return.
class OrviaBanner {
public:
    explicit OrviaBanner(detail::OrviaContext& context) : context_(context) {}
    OrviaBanner(const OrviaBanner&) = delete;
    OrviaBanner& operator=(const OrviaBanner&) = delete;

    // Needs a completed initialisation; a new load replaces the loaded banner.
    void Load(const std::string& placementId, BannerLoadOptions options);
    // Shows the loaded banner of that placement and reports it shown, each time it is called; with no
    // banner of that placement loaded, nothing happens.
    void Show(const std::string& placementId, BannerOptions options);
    // Takes the banner off the screen; it stays loaded, and can be shown again, unless `destroy`.
    void Hide(bool destroy = false);
    // May come before the banner is loaded: it applies to whatever is shown next, and moves a shown one.
    void SetPosition(BannerPosition position);
    bool IsLoaded() const;

private:
    void FinishLoad(const std::string& placementId, BannerLoadOptions options);
    void Report(std::function<void()> callback);

    detail::OrviaContext& context_;
    mutable std::mutex mutex_;
    std::string loadedPlacement_;
    bool isLoaded_ = false;
    BannerPosition position_ = BannerPosition::bottomCentre;
    BannerOptions shownWith_;
    SurfaceBoard::Id surface_ = 0;
};

}  // namespace ta::ads::orvia
