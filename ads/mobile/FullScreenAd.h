#pragma once

#include "ads/common/AdSurface.h"
#include "ads/common/Event.h"
#include "ads/common/SurfaceBoard.h"
#include "ads/mobile/AdTypes.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ta::ads::mobile {

namespace detail {
class Key;
class MobileCore;
}  // namespace detail

using RewardCallback = std::function<void(const Reward& reward)>;

// A loaded interstitial or rewarded ad. It can be shown once: CanShowAd() turns false as soon as a show
// is accepted. Its events are raised on the SDK thread, in the order opened, then closed; or failed
// when a show cannot open (already shown, destroyed, another ad open, or the test mode's show failure).
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    FullScreenAd(const detail::Key& key, std::weak_ptr<detail::MobileCore> core, AdKind kind,
                 ResponseInfo response);
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    bool CanShowAd() const;
    // Releases the ad. One that is open is closed first, with its closed event.
    void Destroy();
    std::optional<ResponseInfo> GetResponseInfo() const { return response_; }

    SubscriptionId OnFullScreenOpened(std::function<void()> handler) {
        return opened_.Subscribe(std::move(handler));
    }
    SubscriptionId OnFullScreenClosed(std::function<void()> handler) {
        return closed_.Subscribe(std::move(handler));
    }
    SubscriptionId OnFullScreenFailed(std::function<void(const AdError&)> handler) {
        return failed_.Subscribe(std::move(handler));
    }
    void Unsubscribe(SubscriptionId id);

protected:
    // Never calls back before returning: every outcome is raised on the SDK thread.
    void StartShow(RewardCallback onReward);

private:
    enum class State { ready, opening, open, used, destroyed };

    void Open(const RewardCallback& onReward);
    void GrantIfOpen(const RewardCallback& onReward);
    bool Close();
    void RaiseFailed(AdError error);

    const std::weak_ptr<detail::MobileCore> core_;
    const AdKind kind_;
    const ResponseInfo response_;
    mutable std::mutex mutex_;
    State state_ = State::ready;
    SurfaceBoard::Id surface_ = 0;
    Event<> opened_;
    Event<> closed_;
    Event<AdError> failed_;
};

}  // namespace ta::ads::mobile
