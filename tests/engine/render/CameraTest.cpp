#include <gtest/gtest.h>

#include "engine/render/Camera.h"

namespace ta {
namespace {

struct ViewCase {
    Vector2 world;
    Vector2 screen;
};

// A view of size 5 centred on (10, -2), on an 800 x 600 screen: 60 pixels per unit.
TEST(CameraView, MapsWorldUnitsToScreenPixelsAndBack) {
    CameraView view{{10, -2}, 5, 800, 600};
    EXPECT_FLOAT_EQ(view.pixelsPerUnit(), 60);
    const ViewCase cases[] = {
        {{10, -2}, {400, 300}},   // the centre
        {{10, 3}, {400, 0}},      // orthographicSize above: the top edge
        {{10, -7}, {400, 600}},   // and below: the bottom edge
        {{11, -1}, {460, 240}},   // world y up is screen y down
        {{10 - 400.0f / 60, -2}, {0, 300}},
    };
    for (const auto& c : cases) {
        Vector2 s = view.WorldToScreen(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.world.x << "," << c.world.y;
        Vector2 w = view.ScreenToWorld(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
    }
}

TEST(CameraView, ZoomingOutShrinksTheWorld) {
    CameraView normal{{0, 0}, 5, 800, 600};
    CameraView zoomed{{0, 0}, 18, 800, 600};
    EXPECT_NEAR(zoomed.WorldToScreen({1, 0}).x - 400, (normal.WorldToScreen({1, 0}).x - 400) * 5 / 18, 1e-3);
    // A degenerate size shows nothing instead of dividing by zero.
    CameraView empty{{3, 4}, 0, 800, 600};
    EXPECT_EQ(empty.pixelsPerUnit(), 0);
    EXPECT_EQ(empty.ScreenToWorld({100, 100}), Vector2(3, 4));
}

}  // namespace
}  // namespace ta
