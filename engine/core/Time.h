#pragma once

namespace ta {

struct TimeState {
    double time = 0;            // game time at the start of this frame (fixed time inside fixed steps)
    double frameTime = 0;       // game time of the current frame
    double fixedTime = 0;
    double deltaTime = 0;
    double frameDeltaTime = 0;  // the frame's real length, never capped (deltaTime is)
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;  // a longer frame is cut so fixed steps don't spiral
    double realtimeSinceStartup = 0;
    double fixedAccumulator = 0;
    long long frameCount = 0;
    bool inFixedStep = false;
};

// The game's view of the current App's clock.
namespace Time {
float time();
float deltaTime();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
long long frameCount();
float realtimeSinceStartup();
double timeAsDouble();
}  // namespace Time

}  // namespace ta
