#pragma once

#include "ads/mobile/FullScreenAd.h"

namespace ta::ads::mobile {

class InterstitialAd final : public FullScreenAd {
public:
    using FullScreenAd::FullScreenAd;

    // Opens the full-screen creative after the test mode's show delay; see FullScreenAd for the events.
    void Show() { StartShow({}); }
};

}  // namespace ta::ads::mobile
