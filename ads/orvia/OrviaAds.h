#pragma once

#include "ads/common/AdSurface.h"
#include "ads/common/Geometry.h"
#include "ads/orvia/Listeners.h"
#include "ads/orvia/OrviaBanner.h"
#include "ads/orvia/OrviaContext.h"
#include "ads/orvia/OrviaSettings.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace ta::ads::orvia {

// The network addressed by a game id and placement names, in test mode. One per App. Listener calls
// and banner callbacks run on this SDK's one thread, in order, and never inside the call that asked
// for them. Destroying the object stops that thread: nothing is called after the destructor returns.
// A callback may destroy the SDK; it must then return without touching the destroyed object.
class OrviaAds {
public:
    explicit OrviaAds(OrviaSettings settings = {});
    ~OrviaAds();
    OrviaAds(const OrviaAds&) = delete;
    OrviaAds& operator=(const OrviaAds&) = delete;

    bool IsSupported() const { return context_.settings.supported; }
    bool IsInitialized() const { return context_.initialized; }

    // Throws OrviaException on a platform that IsSupported() rejects. A game id is a string of digits;
    // any other reports invalidArgument. `testMode` is accepted either way: this SDK serves only test ads.
    void Initialize(const std::string& gameId, bool testMode, std::weak_ptr<InitializationListener> listener);

    // A placement shows once per completed load.
    void Load(const std::string& placementId, std::weak_ptr<LoadListener> listener);
    // Reports a failure unless initialised and the placement has loaded, and no other full-screen ad is open.
    void Show(const std::string& placementId, std::weak_ptr<ShowListener> listener);

    OrviaBanner& Banner() { return banner_; }

    // For the renderer: what to draw now, and where a click lands.
    std::vector<AdSurface> Surfaces(ScreenSize screen) const { return context_.board.Surfaces(screen); }
    bool Click(ScreenSize screen, Point point) { return context_.board.Click(screen, point); }
    bool CloseFullScreen() { return context_.board.CloseFullScreen(); }

    std::thread::id SdkThreadId() const { return context_.worker.ThreadId(); }

private:
    using Clock = std::chrono::steady_clock;
    struct OpenAd {
        std::uint64_t number = 0;
        std::string placementId;
        std::weak_ptr<ShowListener> listener;
        SurfaceBoard::Id surface = 0;
        Clock::time_point startedAt;
    };

    void FailShow(const std::string& placementId, const std::weak_ptr<ShowListener>& listener,
                  ShowError error, std::string message, Clock::duration delay = {});
    void Start(std::uint64_t number);
    void Close(std::uint64_t number);
    void ClickOpen(std::uint64_t number);

    detail::OrviaContext context_;
    OrviaBanner banner_{context_};
    std::mutex mutex_;
    std::set<std::string> loaded_;
    std::optional<OpenAd> open_;
    std::uint64_t shows_ = 0;
};

}  // namespace ta::ads::orvia
