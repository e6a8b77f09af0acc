#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"

class InterstitialAd;

// Makes the button on its own object show an interstitial when clicked. The interstitial component must
// have started before this one.
class ClickListenerAd : public ta::Component {
public:
    ClickListenerAd() { wantsUpdate = false; }
    void Start() override;

private:
    ta::Ref<ta::Button> button;
    ta::Ref<InterstitialAd> interstitialAd;
};
