#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"

class OrviaAdsManager;

// The close button of the second network's banner: shown `time` seconds after each banner show, it
// hides the banner (until the manager's timer shows it again) and itself when pressed.
class BannerHide : public ta::Component {
public:
    BannerHide() { wantsUpdate = false; }

    // Scene data.
    ta::Ref<ta::Button> closeBannerBtn;
    ta::Ref<OrviaAdsManager> uam;
    float time = 3;

    void Start() override;
    // The routine that shows the close button; the manager runs it.
    ta::Routine CloseBanner();
    void HideBannerBtn();
};
