/*
 * Builds the match's own canvas: the health bar, then a full-screen parent for the two sticks and
 * the fire control, then the frame-rate overlay. The sticks and the fire button are plain images
 * that get their behaviour from a component added to them. References to the canvas, the bar and
 * the button go back to the caller, who passes them to the match manager.
 */
#include <string>

#include "engine/core/App.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/Scripts/TouchControls.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/Scenes.h"

namespace {

constexpr ta::Color kHealthFill{0.86f, 0.18f, 0.16f, 1};
constexpr float kStickSize = 220;
constexpr float kKnobSize = 96;
constexpr float kStickMargin = 48;
constexpr float kFireSize = 150;

ta::Slider& AddHealthBar(ta::Transform& canvas) {
    ta::Slider& bar = ta::ui::CreateSlider(canvas, "HealthBar", ta::RectDef::At({0, 1}, {16, -60}, {360, 30}), 0,
                                           100, 100);
    // It shows the tank's health; nobody drags it.
    bar.gameObject().GetComponent<ta::Image>()->raycastTarget = false;
    if (ta::RectTransform* fill = bar.fillRect.get()) fill->gameObject().GetComponent<ta::Image>()->color = kHealthFill;
    ta::ui::CreateText(bar.transform(), "Label", "HEALTH", ta::RectDef::Fill(), 20);
    return bar;
}

// The corner is the anchor and the offset leads inwards from it, so the right stick needs a
// negative x. The touch component sits on the base and moves the knob it is given.
void AddStick(ta::Transform& controls, const std::string& name, ta::Vector2 corner, ta::Vector2 at, bool right) {
    ta::Image& base = ta::ui::CreateImage(controls, name, "ui/joystick_base.png",
                                          ta::RectDef::At(corner, at, {kStickSize, kStickSize}));
    ta::Image& knob = ta::ui::CreateImage(base.transform(), "Knob", "ui/joystick_knob.png",
                                          ta::RectDef::At({0.5f, 0.5f}, {0, 0}, {kKnobSize, kKnobSize}));
    // The knob lies over the base and would otherwise take the touches meant for the stick.
    knob.raycastTarget = false;
    auto& stick = base.gameObject().AddComponent<OnScreenStick>();
    stick.rightStick = right;
    stick.knob = knob.gameObject().GetComponent<ta::RectTransform>();
}

// The fire button's parent holds the loaded indicator as its first child, drawn under the button.
ta::GameObject& AddFireControl(ta::Transform& controls) {
    ta::GameObject& control = controls.gameObject().app().CreateGameObject("FireControl", &controls);
    // Measured from the lower right corner: 48 * 2 + 220 = 316 units in, while the aim stick takes
    // up 48 to 268. That leaves a gap of one margin, 48 units, between them.
    control.AddComponent<ta::RectTransform>(
        ta::RectDef::At({1, 0}, {-(kStickMargin * 2 + kStickSize), kStickMargin + 20}, {kFireSize, kFireSize}));
    // Must be created before the button, since both its place as first child and its being drawn
    // underneath depend on that order.
    ta::ui::CreateImage(control.transform(), "ShellLoaded", "ui/fire_ready.png", ta::RectDef::Fill()).raycastTarget =
        false;
    ta::Image& button = ta::ui::CreateImage(control.transform(), "FireButton", "ui/fire_button.png", ta::RectDef::Fill());
    button.gameObject().AddComponent<TouchFireButton>();
    // Hands back the button and not the control around it; the indicator is reached from it
    // through the parent.
    return button.gameObject();
}

}  // namespace

GameHud BuildGameHud(ta::App& app) {
    ta::Canvas& canvas = ta::ui::CreateCanvas(app, "Canvas");
    ta::Slider& health = AddHealthBar(canvas.transform());

    ta::GameObject& controls = app.CreateGameObject("TouchControls", &canvas.transform());
    // Fills the canvas, so that the corner anchors of the sticks and the fire control refer to the
    // screen's corners.
    controls.AddComponent<ta::RectTransform>(ta::RectDef::Fill());
    controls.AddComponent<TouchControls>();
    AddStick(controls.transform(), "MoveStick", {0, 0}, {kStickMargin, kStickMargin}, false);
    AddStick(controls.transform(), "AimStick", {1, 0}, {-kStickMargin, kStickMargin}, true);
    ta::GameObject& fire = AddFireControl(controls.transform());

    AddFrameRateOverlay(app, canvas.transform());
    return {canvas, health, fire};
}
