#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class OrviaAdsManager;

// Shows one ad of the second network when its scene starts, schedules further banner shows on the
// manager and loads the banner once more.
class AdsExecutor : public ta::Component {
public:
    AdsExecutor() { wantsUpdate = false; }

    // Scene data: "Interstitial", "Rewarded" or "Banner".
    std::string selectedOption;
    ta::Ref<OrviaAdsManager> uam;
    bool onSceneLoad = false;

    void Start() override;
};
