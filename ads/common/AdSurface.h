#pragma once

#include "ads/common/Geometry.h"

#include <optional>
#include <string>

namespace ta::ads {

enum class AdKind { banner, interstitial, rewarded };

// `mobile`: the network addressed by ad unit ids; `orvia`: the one addressed by game id and placements.
enum class AdNetwork { mobile, orvia };

// One test creative that is on screen now, as the renderer should draw it.
struct AdSurface {
    AdKind kind = AdKind::banner;
    AdNetwork network = AdNetwork::mobile;
    Rect rect;
    std::string label;
    // Only full-screen creatives have one; a click inside it closes the ad.
    std::optional<Rect> closeButton;
};

}  // namespace ta::ads
