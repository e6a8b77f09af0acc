/*
 * Checks a slider's value from two sides: set by code and dragged by pointer. The fixture builds
 * one bar on the test canvas and records each announced change, so a case can compare the value,
 * the drawn fill and the notifications.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ta {
namespace {

class SliderTest : public test::UiTest {
protected:
    // The health bar: 0 to 100, 400 wide at the centre (fill area inset 2: x 442 to 838).
    Slider& bar = ui::CreateSlider(root(), "Health", RectDef::At({0.5f, 0.5f}, {0, 0}, {400, 40}), 0, 100, 100);
    std::vector<float> changes;
    void SetUp() override {
        bar.onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    ScreenRect fill() { return RectOf(*bar.fillRect); }
};

TEST_F(SliderTest, KeepsTheValueInItsRangeAndShowsItByTheFill) {
    struct Case {
        float set;
        float expected;
        float fillWidth;
    };
    // The fill is 396 wide at full value, so 40 gives 0.4 * 396 = 158.4. NAN has no place in the
    // range and falls to the minimum.
    const Case cases[] = {{100, 100, 396}, {40, 40, 158.4f}, {-30, 0, 0}, {250, 100, 396}, {NAN, 0, 0}, {75, 75, 297}};
    for (const auto& c : cases) {
        bar.SetValue(c.set);
        EXPECT_FLOAT_EQ(bar.value(), c.expected) << "set " << c.set;
        EXPECT_NEAR(fill().w, c.fillWidth, 0.01f) << "set " << c.set;
        EXPECT_FLOAT_EQ(fill().x, 442);
    }
    // The bar starts at 100, so the first set announces nothing; -30 and 250 are announced as the
    // clamped 0 and 100.
    EXPECT_EQ(changes, (std::vector<float>{40, 0, 100, 0, 75})) << "only real changes are announced";

    bar.SetMaxValue(50);
    EXPECT_FLOAT_EQ(bar.value(), 50);
    EXPECT_FLOAT_EQ(bar.normalizedValue(), 1);
    // Minimum and maximum are now equal, so a plain division would be 0 / 0; the answer must be 0.
    bar.SetMinValue(50);
    EXPECT_FLOAT_EQ(bar.normalizedValue(), 0) << "an empty range";
    EXPECT_FLOAT_EQ(bar.value(), 50);

    bar.SetMinValue(0);
    bar.SetMaxValue(4);
    bar.wholeNumbers = true;
    bar.SetValue(2.6f);
    EXPECT_FLOAT_EQ(bar.value(), 3);
    bar.SetValueWithoutNotify(1);
    EXPECT_FLOAT_EQ(bar.value(), 1);
    EXPECT_FLOAT_EQ(changes.back(), 3);
}

TEST_F(SliderTest, DraggingSetsTheValueFromThePointerUnlessLocked) {
    auto& ui = uiSystem();
    // 99 of the 396 pixels is a quarter, hence 25. The press alone already sets the value, before
    // any move.
    ui.PointerDown(-1, {442 + 99, 360});
    EXPECT_NEAR(bar.value(), 25, 0.01f);
    ui.PointerMove(-1, {442 + 297, 360});
    EXPECT_NEAR(bar.value(), 75, 0.01f);
    // The point is outside the bar and the screen, yet the pressed slider keeps following it.
    ui.PointerMove(-1, {2000, 800});
    EXPECT_FLOAT_EQ(bar.value(), 100) << "a drag past the end holds the end";
    ui.PointerUp(-1, {2000, 800});
    ui.PointerMove(-1, {442, 360});
    EXPECT_FLOAT_EQ(bar.value(), 100) << "no drag after the release";

    bar.SetInteractable(false);
    // On an unlocked bar this press at the left end would set 0, so a value still at 100 shows it
    // was ignored.
    ui.PointerDown(-1, {442, 360});
    ui.PointerMove(-1, {500, 360});
    ui.PointerUp(-1, {500, 360});
    EXPECT_FLOAT_EQ(bar.value(), 100);
}

}  // namespace
}  // namespace ta
