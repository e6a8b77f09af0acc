#pragma once

#include "ads/common/Fill.h"
#include "ads/common/SerialWorker.h"
#include "ads/common/SurfaceBoard.h"
#include "ads/mobile/AdTypes.h"
#include "ads/mobile/MobileAdsSettings.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace ta::ads::mobile::detail {

// Lets only the SDK make ad objects while keeping their constructors usable by make_shared.
class Key {
    friend class MobileCore;
    Key() = default;
};

// What the SDK object and the ad objects it hands out share. The ad objects hold it weakly: once the
// SDK is gone they can no longer show, and nothing is called back.
class MobileCore {
public:
    explicit MobileCore(MobileAdsSettings settings);
    MobileCore(const MobileCore&) = delete;
    MobileCore& operator=(const MobileCore&) = delete;

    const MobileAdsSettings& Settings() const { return settings_; }
    SerialWorker& Worker() { return worker_; }
    SurfaceBoard& Board() { return board_; }
    bool NextFills() { return fill_.NextFills(); }
    Key MakeKey() const { return {}; }
    ResponseInfo NextResponse(const std::string& adUnitId);

    // One full-screen ad at a time: claimed when a show is accepted, released when it closes or fails.
    bool ClaimFullScreen();
    void ReleaseFullScreen();

    bool IsShutDown() const;
    // Stops the SDK thread (joining it unless called from it) and takes every creative off the screen.
    void Shutdown();

private:
    const MobileAdsSettings settings_;
    FillDecider fill_;
    SurfaceBoard board_;
    mutable std::mutex mutex_;
    bool fullScreenBusy_ = false;
    bool shutDown_ = false;
    std::uint64_t responses_ = 0;
    // Last, so that it is stopped before the members its tasks use are destroyed.
    SerialWorker worker_;
};

}  // namespace ta::ads::mobile::detail
