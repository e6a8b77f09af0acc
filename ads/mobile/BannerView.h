#pragma once

#include "ads/common/Event.h"
#include "ads/common/SurfaceBoard.h"
#include "ads/mobile/AdTypes.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ta::ads::mobile {

namespace detail {
class Key;
class MobileCore;
}  // namespace detail

// A banner at a fixed position. It is on screen while it has a loaded creative and is not hidden;
// a new view is visible by default, so a load alone puts it on screen. Show, Hide and Destroy take
// effect before they return; the load's outcome is raised on the SDK thread.
class BannerView : public std::enable_shared_from_this<BannerView> {
public:
    BannerView(const detail::Key& key, std::weak_ptr<detail::MobileCore> core, std::string adUnitId,
               AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    // Takes the banner off the screen for good: later calls do nothing and a pending load is dropped.
    void Destroy();

    bool IsLoaded() const;
    AdSize Size() const { return size_; }
    AdPosition Position() const { return position_; }

    SubscriptionId OnBannerLoaded(std::function<void()> handler) {
        return loaded_.Subscribe(std::move(handler));
    }
    SubscriptionId OnBannerLoadFailed(std::function<void(const LoadAdError&)> handler) {
        return loadFailed_.Subscribe(std::move(handler));
    }
    void Unsubscribe(SubscriptionId id);

private:
    void FinishLoad(bool fills);
    // Puts the creative on the board or takes it off, to match the state. Called with `mutex` held.
    void SyncSurface();

    const std::weak_ptr<detail::MobileCore> core_;
    const std::string adUnitId_;
    const AdSize size_;
    const AdPosition position_;
    mutable std::mutex mutex_;
    bool isLoaded_ = false;
    bool visible_ = true;
    bool destroyed_ = false;
    SurfaceBoard::Id surface_ = 0;
    Event<> loaded_;
    Event<LoadAdError> loadFailed_;
};

}  // namespace ta::ads::mobile
