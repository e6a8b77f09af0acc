#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

// The frame-rate overlay: the rate of one frame, four times a second, in traffic-light colours.
class FPSCounter : public ta::Component {
public:
    void Start() override;
    void Update() override { CountFPS(); }
    void CountFPS();

private:
    ta::Ref<ta::Text> fpsTxt;
    float firstFrameTime = 0;  // game time of the last refresh
    int fps = 0;
};
