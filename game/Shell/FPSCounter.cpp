#include "game/Shell/FPSCounter.h"

#include <cmath>
#include <string>

#include "engine/core/App.h"

namespace {
constexpr float kRefreshSeconds = 0.25f;
constexpr ta::Color kRed{1, 0, 0, 1};
constexpr ta::Color kYellow{1, 0.921568632f, 0.0156862754f, 1};
constexpr ta::Color kGreen{0, 1, 0, 1};

ta::Color ColorFor(int fps) {
    if (fps <= 29) return kRed;
    if (fps <= 59) return kYellow;
    return kGreen;
}
}  // namespace

void FPSCounter::Start() {
    fpsTxt = gameObject().GetComponent<ta::Text>();
    firstFrameTime = ta::Time::time();
}

void FPSCounter::CountFPS() {
    const float now = ta::Time::time();
    if (now - firstFrameTime < kRefreshSeconds) return;
    // The frame's real length: game time caps a long frame, which would show 3 for a frame of 0.5 s.
    const double frame = app().time.frameDeltaTime;
    // A frame of no length has no rate; the next real frame refreshes.
    if (frame <= 0) return;
    // The quotient is taken from the exact frame time and rounded once to single precision, so that a
    // frame of 1/58.5 s reads 58.5 and rounds half to even; dividing by the float frame time cannot.
    const float rate = static_cast<float>(1.0 / frame);
    fps = static_cast<int>(std::nearbyint(rate));
    fpsTxt->text = std::to_string(fps);
    firstFrameTime = now;
    fpsTxt->color = ColorFor(fps);
}
