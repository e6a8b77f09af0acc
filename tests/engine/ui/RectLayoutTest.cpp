/*
 * Checks the two calculations behind UI layout with tables of cases: placing a rect inside its
 * parent, and scaling a canvas to the screen. Both run on bare objects without an app, and each
 * row carries a text that names it when it fails.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace ta {
namespace {

struct LayoutCase {
    const char* what;
    RectDef def;
    UiRect expected;
};

// Size is the anchor span times the parent size plus sizeDelta; the pivot point then sits at the
// same fraction of the anchor span, moved by anchoredPosition. In the last row the width is 0.5 *
// 400 - 20 = 180, the pivot is at x 400 + 5 = 405, and so the left edge is 405 - 180 = 225. Y
// grows upwards.
TEST(RectLayout, PlacesTheRectByAnchorsPivotOffsetAndSize) {
    const UiRect parent{100, 50, 400, 200};
    const LayoutCase cases[] = {
        {"centred default", RectDef{}, {250, 100, 100, 100}},
        {"fill", RectDef::Fill(), parent},
        {"fill with inset", RectDef::Fill(10), {110, 60, 380, 180}},
        {"upper left corner, offset inwards", RectDef::At({0, 1}, {20, -30}, {80, 40}), {120, 180, 80, 40}},
        {"lower right corner", RectDef::At({1, 0}, {0, 0}, {50, 20}), {450, 50, 50, 20}},
        {"centre anchor, left pivot", {.pivot = {0, 0.5f}, .sizeDelta = {60, 20}}, {300, 140, 60, 20}},
        {"stretched across the top, 30 high",
         {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .sizeDelta = {0, 30}},
         {100, 220, 400, 30}},
        {"fill anchors at half width (a slider's fill at 0.5)",
         {.anchorMin = {0, 0}, .anchorMax = {0.5f, 1}, .pivot = {0, 0.5f}, .sizeDelta = {0, 0}},
         {100, 50, 200, 200}},
        {"split anchors with pivot and offset",
         {.anchorMin = {0.25f, 0}, .anchorMax = {0.75f, 1}, .pivot = {1, 0}, .anchoredPosition = {5, 7},
          .sizeDelta = {-20, -40}},
         {225, 57, 180, 160}},
    };
    for (const auto& c : cases) {
        RectTransform rt(c.def);
        EXPECT_EQ(rt.Compute(parent), c.expected) << c.what;
    }
}

struct ScaleCase {
    const char* what;
    CanvasScaleMode mode;
    // 0 follows the width only, 1 the height only, and values between blend the two.
    float match;
    float width, height;
    float expected;
};

// The blend is geometric. A 1280 x 1440 screen has ratios 1 and 2, and a match of 0.5 gives their
// geometric mean 1.414, where a plain average would give 1.5. A zero width must give scale 0.
TEST(CanvasScale, FitsTheReferenceResolutionToTheScreen) {
    const ScaleCase cases[] = {
        {"reference size", CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1280, 720, 1},
        {"twice the reference", CanvasScaleMode::ScaleWithScreenSize, 0.5f, 2560, 1440, 2},
        {"half the reference", CanvasScaleMode::ScaleWithScreenSize, 0.5f, 640, 360, 0.5f},
        {"taller screen, match width", CanvasScaleMode::ScaleWithScreenSize, 0, 1280, 1440, 1},
        {"taller screen, match height", CanvasScaleMode::ScaleWithScreenSize, 1, 1280, 1440, 2},
        {"taller screen, balanced", CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1280, 1440, 1.41421356f},
        {"constant pixel size ignores the screen", CanvasScaleMode::ConstantPixelSize, 0.5f, 2560, 1440, 1},
        {"empty screen", CanvasScaleMode::ScaleWithScreenSize, 0.5f, 0, 720, 0},
    };
    for (const auto& c : cases) {
        // A new canvas for each row keeps its default reference size, 1280 x 720.
        Canvas canvas;
        canvas.scaleMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFor(c.width, c.height), c.expected, 1e-5f) << c.what;
    }
}

}  // namespace
}  // namespace ta
