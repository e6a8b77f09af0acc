/*
 * Plays named triggers on an input field and follows the position, scale and alpha that their
 * tweens write. SetTrigger starts the tweens, stepping the app moves them on, and the tests then
 * read the values from the RectTransform, the transform or the recorded draw commands. The fixture
 * registers two opposite triggers in SetUp, so they are there before each test body runs. The
 * timings assume its 0.05 second steps.
 */
#include <gtest/gtest.h>

#include "engine/ui/Animator.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace ta {
namespace {

class AnimatorTest : public test::UiTest {
protected:
    // The name field: "SetUsername" moves it up and shrinks it, "ResetUsername" brings it back.
    InputField& field = ui::CreateInputField(root(), "Name", "Enter name", RectDef::At({0.5f, 0.5f}, {0, 0}, {400, 60}));
    // Members are initialised in the order they are declared, so this and the animator must stay
    // below the field they are taken from.
    RectTransform& rect = *field.gameObject().GetComponent<RectTransform>();
    Animator& animator = field.gameObject().AddComponent<Animator>();

    void SetUp() override {
        animator.AddTrigger("SetUsername", {{.property = TweenProperty::Position, .to = {0, 200}, .duration = 0.5f,
                                             .ease = Ease::Linear},
                                            {.property = TweenProperty::Scale, .to = {0.5f, 0.5f}, .duration = 0.5f,
                                             .ease = Ease::Linear}});
        animator.AddTrigger("ResetUsername", {{.property = TweenProperty::Position, .to = {0, 0}, .duration = 0.5f,
                                               .ease = Ease::Linear},
                                              {.property = TweenProperty::Scale, .to = {1, 1}, .duration = 0.5f,
                                               .ease = Ease::Linear}});
    }
    void Run(double seconds) { test::StepFor(seconds, 0.05, *app); }
};

TEST_F(AnimatorTest, ATriggerPlaysItsTweensOverTheirDuration) {
    animator.SetTrigger("SetUsername");
    EXPECT_TRUE(animator.isPlaying());
    Run(0.25);
    // Half of the 0.5 seconds has passed in five steps, so a linear move from 0 to 200 is at 100,
    // and the scale from 1 to 0.5 is at 0.75.
    EXPECT_NEAR(rect.anchoredPosition.y, 100, 0.5f);
    EXPECT_NEAR(field.transform().localScale().x, 0.75f, 0.01f);
    // Screen y runs down while anchored y runs up. From the middle at 360, the field has risen by
    // 100, and its top edge is half its scaled height above that: 30 * 0.75 = 22.5, giving 237.5.
    EXPECT_NEAR(RectOf(field).y, 360 - 100 - 30 * 0.75f, 0.5f) << "the screen follows the tween";
    // Runs to 0.55 seconds, a step past the end, so the exact end values can be compared.
    Run(0.3);
    EXPECT_FALSE(animator.isPlaying());
    EXPECT_EQ(rect.anchoredPosition, (Vector2{0, 200}));
    EXPECT_FLOAT_EQ(field.transform().localScale().y, 0.5f);
    EXPECT_EQ(animator.lastTrigger(), "SetUsername");
}

TEST_F(AnimatorTest, ANewTriggerTakesOverFromWhereTheValuesAre) {
    animator.SetTrigger("SetUsername");
    Run(0.25);
    animator.SetTrigger("ResetUsername");
    Run(0.25);
    // With no start value given, the tween begins at the current 100 and not at the 200 the first
    // trigger was heading for.
    EXPECT_NEAR(rect.anchoredPosition.y, 50, 0.5f) << "halfway from 100 back to 0";
    Run(0.3);
    EXPECT_EQ(rect.anchoredPosition, (Vector2{0, 0}));
    EXPECT_FLOAT_EQ(field.transform().localScale().x, 1);
}

TEST_F(AnimatorTest, AHiddenAnimatorTakesTheEndStateAtOnce) {
    field.gameObject().SetActive(false);
    animator.SetTrigger("SetUsername");
    // No step has run since the trigger, so the values must have been set inside SetTrigger
    // itself.
    EXPECT_EQ(rect.anchoredPosition, (Vector2{0, 200}));
    EXPECT_FALSE(animator.isPlaying());

    field.gameObject().SetActive(true);
    animator.SetTrigger("ResetUsername");
    // Only a fifth of the way back, so y is still near 160 when the object is hidden.
    Run(0.1);
    field.gameObject().SetActive(false);
    EXPECT_EQ(rect.anchoredPosition, (Vector2{0, 0})) << "hidden mid-play: at the end";
    EXPECT_FLOAT_EQ(field.transform().localScale().x, 1);
}

TEST_F(AnimatorTest, AlphaTweensFadeEverythingUnderTheObjectWithDelayAndEase) {
    animator.AddTrigger("Refresh", {{.property = TweenProperty::Alpha, .from = Vector2{0, 0}, .to = {1, 0},
                                     .duration = 0.2f, .delay = 0.1f}});
    field.SetText("Tank");
    animator.SetTrigger("Refresh");
    // Records the commands without stepping the app, so looking at the alpha does not move the
    // tween on. The value is read while the local list still owns the command.
    auto textAlpha = [&] {
        DrawList list;
        uiSystem().Record(list);
        return test::FindText(list.commands, "Tank")->color.a;
    };
    // The start value applies as soon as the trigger is set, even though the delay has yet to
    // pass.
    EXPECT_FLOAT_EQ(textAlpha(), 0);
    Run(0.1);
    EXPECT_NEAR(textAlpha(), 0, 0.05f) << "still in its delay";
    Run(0.1);
    // 0.2 seconds in, less the 0.1 delay, is half of the tween. The limits are wide because the
    // ease is left at its default and need not give 0.5 here.
    float mid = textAlpha();
    EXPECT_GT(mid, 0.2f);
    EXPECT_LT(mid, 0.8f);
    Run(0.2);
    EXPECT_FLOAT_EQ(textAlpha(), 1);
}

TEST_F(AnimatorTest, AnUnknownTriggerIsAWarningAndChangesNothing) {
    auto log = test::Capture(*app);
    animator.SetTrigger("Spin");
    EXPECT_FALSE(animator.isPlaying());
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "\"Spin\""));
    EXPECT_EQ(rect.anchoredPosition, (Vector2{0, 0}));
}

}  // namespace
}  // namespace ta
