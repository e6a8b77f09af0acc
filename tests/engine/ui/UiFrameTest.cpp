// The UI drawn by the real renderer into an offscreen frame, checked by pixel.
#include <gtest/gtest.h>

#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ta {
namespace {

using test::Rgba;

bool IsRed(const Rgba& c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsGreen(const Rgba& c) { return c.g > 200 && c.r < 60 && c.b < 60; }
bool IsBlue(const Rgba& c) { return c.b > 200 && c.r < 60 && c.g < 60; }
bool IsWhite(const Rgba& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

class UiFrame : public test::UiTest {
protected:
    std::filesystem::path dir = test::CaseDir();
    int shots = 0;

    void SetUp() override {
        // Half the reference size: the canvas scales everything by 0.5.
        ASSERT_TRUE(app->Get<RenderSystem>().Open({.mode = RenderMode::Headless, .width = 640, .height = 360}));
    }
    test::Shot Render() {
        auto file = dir / ("frame" + std::to_string(shots++) + ".png");
        app->Get<RenderSystem>().RequestScreenshot(file);
        app->Step(test::kFrame);
        return test::Shot(file);
    }
};

TEST_F(UiFrame, ShowsWhatIsShownWhereTheLayoutPutsItAndNothingHidden) {
    Image& left = ui::CreatePanel(root(), "Left", Color::green(), RectDef::At({0, 0.5f}, {0, 0}, {400, 720}));
    ui::CreateText(left.transform(), "Title", "HELLO", RectDef::Fill(), 64, TextAlign::MiddleCenter, Color::white());
    Button& play = ui::CreateButton(root(), "Play", "PLAY", RectDef::At({1, 0.5f}, {-100, 0}, {400, 200}));
    play.gameObject().GetComponent<Image>()->color = Color::blue();
    Image& hidden = ui::CreatePanel(root(), "Hidden", Color::red());
    hidden.gameObject().SetActive(false);

    test::Shot shot = Render();
    ASSERT_TRUE(shot.ok());
    ASSERT_EQ(shot.w(), 640);
    EXPECT_EQ(shot.Count(IsRed), 0) << "a hidden panel leaves no pixel";
    // The green panel covers x 0 to 200 (400 canvas units at half scale), the whole height.
    EXPECT_TRUE(IsGreen(shot.At(5, 5))) << shot.At(5, 5);
    EXPECT_TRUE(IsGreen(shot.At(195, 355))) << shot.At(195, 355);
    EXPECT_FALSE(IsGreen(shot.At(205, 180)));
    EXPECT_GT(shot.Count(IsWhite, 0, 140, 200, 220), 40) << "the title is drawn over its panel";
    // The button: 200 x 100 px, right edge 50 px from the screen's right edge.
    EXPECT_TRUE(IsBlue(shot.At(420, 150))) << shot.At(420, 150);
    EXPECT_FALSE(IsBlue(shot.At(600, 180)));
    EXPECT_GT(shot.Count([](const Rgba& c) { return c.b < 120; }, 450, 165, 530, 195), 20)
        << "the dark label in the middle of the button";

    hidden.gameObject().SetActive(true);
    shot = Render();
    EXPECT_EQ(shot.Count(IsRed), 640 * 360) << "shown last, the full-screen panel covers everything";
}

}  // namespace
}  // namespace ta
