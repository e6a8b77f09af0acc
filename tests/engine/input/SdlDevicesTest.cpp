/*
 * Feeds hand-made SDL events to an App's platform layer and checks that they reach its built-in
 * keyboard and mouse. Dispatch only hands an event over; the following App step applies it and
 * lets the actions report. The fixture enables its asset while it is being built, so the actions
 * are live before the first event arrives.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/App.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/render/PlatformEvents.h"
#include "tests/engine/input/ActionLog.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

using test::Canceled;
using test::Performed;
using test::Reports;
using test::Started;

constexpr double frame = 1.0 / 60;

// Only the up part of the composite is bound, so W gives (0, 1). Honk goes by the character a key
// shows.
constexpr const char* assetText = R"json({
  "maps": [ {
    "name": "M",
    "actions": [
      { "name": "Drive", "type": "value", "expectedControlType": "Vector2" },
      { "name": "Honk", "type": "button" }
    ],
    "bindings": [
      { "action": "Drive", "path": "2DVector", "composite": true },
      { "action": "Drive", "path": "<Keyboard>/w", "part": true, "name": "up" },
      { "action": "Honk", "path": "<Keyboard>/#(F)" }
    ]
  } ]
})json";

// SDL_Event is a union whose members all begin with the type, so the two type lines write the same
// place. The scancode tells where the key sits and the keycode what the layout shows on it; they
// are passed separately so a test can pretend any layout.
SDL_Event Key(Uint32 type, SDL_Scancode key, SDL_Keycode label, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = label;
    return e;
}

struct SdlDevices : ::testing::Test {
    std::unique_ptr<App> app = test::MakeApp();
    InputSystem& input = app->Get<InputSystem>();
    PlatformEvents& platform = app->Get<PlatformEvents>();
    std::unique_ptr<InputActionAsset> asset = InputActionAsset::FromJson(assetText);
    test::ActionLog drive{*asset->FindAction("Drive")};
    test::ActionLog honk{*asset->FindAction("Honk")};

    SdlDevices() {
        App::Scope scope(*app);
        asset->Enable();
    }
};

TEST_F(SdlDevices, KeyEventsFeedThePlatformKeyboard) {
    platform.Dispatch(Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w));
    EXPECT_EQ(drive.Take(), Reports{}) << "events are applied in the input step";
    app->Step(frame);
    EXPECT_EQ(drive.Take(), (Reports{Started(0, 1), Performed(0, 1)}));
    EXPECT_TRUE(input.keyboard().IsPressed(SDL_SCANCODE_W));
    // W is still down, and the repeat flag marks this as the system repeating a held key.
    platform.Dispatch(Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w, true));
    app->Step(frame);
    EXPECT_EQ(drive.Take(), Reports{}) << "key repeats are not presses";
    platform.Dispatch(Key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w));
    app->Step(frame);
    EXPECT_EQ(drive.Take(), (Reports{Canceled()}));
}

TEST_F(SdlDevices, TheDisplayedCharacterIsTheOneSdlReportsWithTheKey) {
    platform.Dispatch(Key(SDL_KEYDOWN, SDL_SCANCODE_F, SDLK_u));
    app->Step(frame);
    EXPECT_EQ(honk.Take(), Reports{});
    // No label was set up beforehand: the event itself says that the Y key shows F, and this must
    // count for the very press that brings it.
    platform.Dispatch(Key(SDL_KEYDOWN, SDL_SCANCODE_Y, SDLK_f));
    app->Step(frame);
    EXPECT_EQ(honk.Take(), (Reports{Started(1), Performed(1)}));
    platform.Dispatch(Key(SDL_KEYUP, SDL_SCANCODE_Y, SDLK_f));
    app->Step(frame);
    EXPECT_EQ(honk.Take(), (Reports{Canceled()}));
}

TEST_F(SdlDevices, MouseEventsFeedThePlatformMouse) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 120;
    motion.motion.y = 45;
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    platform.Dispatch(motion);
    platform.Dispatch(press);
    app->Step(frame);
    EXPECT_EQ(input.mouse().position(), Vector2(120, 45));
    // Asks the mouse directly, without an action: a pressed button has magnitude 1 and one that
    // was not touched has 0.
    EXPECT_EQ(input.mouse().Read(ParseControlPath("<Mouse>/leftButton")).magnitude, 1.0f);
    EXPECT_EQ(input.mouse().Read(ParseControlPath("<Mouse>/rightButton")).magnitude, 0.0f);
}

}  // namespace
}  // namespace ta
