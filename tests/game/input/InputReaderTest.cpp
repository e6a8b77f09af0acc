/*
 * Turns device state into recorded calls and checks them: a test presses virtual keys, moves
 * sticks or drives an SDL virtual joystick, steps an App, and compares what the reader's events
 * handed to a subscribed recorder. A device change is followed by at least one step before its
 * effect is expected. A control that leaves rest raises its event twice, once for started and once
 * for performed, so many expected lists hold a value in pairs, or false then true for a button.
 * The tests at the end go through SDL itself, so SDL is initialised before the app is made and
 * shut down after the app is gone.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/App.h"
#include "engine/input/InputSystem.h"
#include "engine/render/PlatformEvents.h"
#include "game/Scripts/Input/InputReader.h"
#include "tests/support/TestApp.h"

namespace {

using ta::Vector2;

constexpr double frame = 1.0 / 60;

// Subscribes the way the owner's tank does at spawn, and records what it is handed.
struct Tank {
    // One list per event: the order of values within an event can be checked, the order between a
    // move and an aim cannot. A test must have caused a raise before it calls back(), which is
    // undefined on an empty vector.
    std::vector<Vector2> moves, aims;
    std::vector<bool> fires;
    void HandleMove(Vector2 v) { moves.push_back(v); }
    void HandleTurretRotate(Vector2 v) { aims.push_back(v); }
    void HandleFire1(bool firing) { fires.push_back(firing); }
    // The events are given this object's address, so a tank must stay where it is while
    // subscribed. A second call registers each handler a second time, and each value is then heard
    // twice.
    void Subscribe(InputReader& r) {
        r.OnMoveAction.Subscribe(this, &Tank::HandleMove);
        r.OnTurretRotateAction.Subscribe(this, &Tank::HandleTurretRotate);
        r.OnFire1Action.Subscribe(this, &Tank::HandleFire1);
    }
    // Names the same object and method pairs as Subscribe, which is how the registrations are
    // matched. One call takes off one registration of each handler.
    void Unsubscribe(InputReader& r) {
        r.OnMoveAction.Unsubscribe(this, &Tank::HandleMove);
        r.OnTurretRotateAction.Unsubscribe(this, &Tank::HandleTurretRotate);
        r.OnFire1Action.Unsubscribe(this, &Tank::HandleFire1);
    }
    // Adds up all three lists, so zero means that none of the three events reached this tank.
    size_t heard() const { return moves.size() + aims.size() + fires.size(); }
};

// Members are initialised in the order written: the app first, then the input system taken from
// it, then the devices added to that. Destruction runs the other way, so the references never
// outlive the app.
struct Reader : ::testing::Test {
    std::unique_ptr<ta::App> app = ta::test::MakeApp();
    ta::InputSystem& input = app->Get<ta::InputSystem>();
    ta::Keyboard& keys = input.AddVirtualKeyboard();
    ta::Gamepad& pad = input.AddVirtualGamepad();
    Tank tank;

    // Made on first use, as the engine loads the asset.
    InputReader& reader() { return app->Get<InputReader>(); }
    void Step() { app->Step(frame); }
};

TEST_F(Reader, LettingGoOfEveryMovementControlRaisesZeroExactly) {
    tank.Subscribe(reader());
    keys.Press(SDL_SCANCODE_W);
    Step();
    keys.Press(SDL_SCANCODE_D);
    Step();
    // D is still held, so the value must go from the mix of both keys to plain right, not to zero.
    keys.Release(SDL_SCANCODE_W);
    Step();
    EXPECT_EQ(tank.moves.back(), Vector2(1, 0));
    keys.Release(SDL_SCANCODE_D);
    Step();
    EXPECT_EQ(tank.moves.back(), Vector2(0, 0));

    pad.SetLeftStick({0.6f, 0.8f});
    Step();
    EXPECT_NE(tank.moves.back(), Vector2(0, 0));
    // This offset has length 0.05 (sides 0.03 and 0.04), and it must read as exact rest rather
    // than as a very slow move.
    pad.SetLeftStick({0.04f, -0.03f});  // back at the centre, with the wobble of a real stick
    Step();
    EXPECT_EQ(tank.moves.back(), Vector2(0, 0));
    // Counted after the zero has arrived. The stick stays slightly off centre for the next 0.5 s,
    // about thirty frames, and none of them may add an entry.
    size_t heard = tank.moves.size();
    ta::test::StepFor(0.5, frame, *app);
    EXPECT_EQ(tank.moves.size(), heard) << "at rest nothing more is raised";
}

TEST_F(Reader, OppositeMovementKeysCancelOut) {
    tank.Subscribe(reader());
    keys.Press(SDL_SCANCODE_W);
    Step();
    EXPECT_EQ(tank.moves.back(), Vector2(0, 1));
    keys.Press(SDL_SCANCODE_S);
    Step();
    EXPECT_EQ(tank.moves.back(), Vector2(0, 0));
    // W and S are both still down here, so a cancelled pair that left a trace would tilt or
    // shorten the (1, 0).
    keys.Press(SDL_SCANCODE_D);
    Step();
    EXPECT_EQ(tank.moves.back(), Vector2(1, 0)) << "W and S held: no vertical component";
}

TEST_F(Reader, AHeldFireButtonRaisesTrueOncePerPress) {
    struct Case {
        const char* what;
        std::function<void(bool)> hold;
    };
    // Each entry wraps one control behind the same call, so the keyboard and the gamepad go
    // through identical checks.
    const Case cases[] = {
        {"space", [this](bool down) { down ? keys.Press(SDL_SCANCODE_SPACE) : keys.Release(SDL_SCANCODE_SPACE); }},
        {"east button", [this](bool down) { pad.SetButtonEast(down); }},
    };
    // Subscribed once, outside the loop; doing it per case would double the entries of the second
    // one.
    tank.Subscribe(reader());
    for (const auto& c : cases) {
        tank.fires.clear();
        c.hold(true);
        // Two seconds are about 120 frames with the button down, yet just two entries may appear.
        ta::test::StepFor(2.0, frame, *app);
        EXPECT_EQ(tank.fires, (std::vector<bool>{false, true})) << c.what << ": started, then performed";
        c.hold(false);
        Step();
        c.hold(true);
        Step();
        // Read in order: false, true for the first press, false for the release, then false, true
        // for the second press.
        EXPECT_EQ(tank.fires, (std::vector<bool>{false, true, false, false, true})) << c.what << ": a new press fires again";
        // Leaves the control at rest for the next case; the false this raises is dropped by the
        // clear at the top of the loop.
        c.hold(false);
        Step();
    }
}

TEST_F(Reader, TheFKeyReachesOnFKeyAndNothingElse) {
    tank.Subscribe(reader());
    int fkeyPhases = 0;
    struct Probe {
        int* count;
        void Note(const ta::InputAction::CallbackContext&) { ++*count; }
    } probe{&fkeyPhases};
    // Listens on the action itself, one level below the reader's events, to prove that the key
    // arrived even though the tank hears nothing.
    reader().controls()->Player.FKey().performed.Subscribe(&probe, &Probe::Note);
    auto log = ta::test::Capture(*app);
    // OnFKeyAction has no handler at this point, so this press also checks that the reader copes
    // with an empty event.
    keys.Press(SDL_SCANCODE_F);
    Step();
    keys.Release(SDL_SCANCODE_F);
    Step();
    EXPECT_EQ(fkeyPhases, 1);
    EXPECT_EQ(tank.heard(), 0u);
    EXPECT_FALSE(log->Contains(ta::LogLevel::Error, ""));

    struct Listener {
        std::vector<bool> got;
        void Hit(bool v) { got.push_back(v); }
    } listener;
    reader().OnFKeyAction.Subscribe(&listener, &Listener::Hit);
    keys.Press(SDL_SCANCODE_F);
    Step();
    EXPECT_EQ(listener.got, (std::vector<bool>{false, true})) << "OnFKey raises the event once it has a handler";
    // The listener and the probe are locals that die before the fixture's app, so both
    // registrations are taken off first.
    reader().OnFKeyAction.Unsubscribe(&listener, &Listener::Hit);
    reader().controls()->Player.FKey().performed.Unsubscribe(&probe, &Probe::Note);
}

TEST_F(Reader, ControlsHeldWhenEnabledReportOnlyForTheValueActions) {
    keys.Press(SDL_SCANCODE_A);
    keys.Press(SDL_SCANCODE_SPACE);
    pad.SetRightStick({0, -1});
    Step();
    // The reader is first asked for here, after a whole frame with the controls down, so its
    // actions are enabled while A, space and the stick are already held.
    tank.Subscribe(reader());
    Step();
    EXPECT_EQ(tank.moves, (std::vector<Vector2>{{-1, 0}, {-1, 0}})) << "started and performed, at once";
    EXPECT_EQ(tank.aims, (std::vector<Vector2>{{0, -1}, {0, -1}}));
    EXPECT_TRUE(tank.fires.empty()) << "a button held at enable is not a press";
    // Changes a movement control while space stays down, which gives the input system a reason to
    // look at the actions again.
    keys.Release(SDL_SCANCODE_A);
    Step();
    EXPECT_TRUE(tank.fires.empty()) << "not even when other controls change while it stays held";
    keys.Release(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_TRUE(tank.fires.empty());
    // Space has been up for a frame by now, so this counts as a real press.
    keys.Press(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_EQ(tank.fires, (std::vector<bool>{false, true}));
}

TEST_F(Reader, UnsubscribingRemovesOneOfTwoEqualHandlers) {
    tank.Subscribe(reader());
    tank.Subscribe(reader());
    // Two registrations less one leaves one: the key press below then gives two entries, where
    // both together would have given four.
    tank.Unsubscribe(reader());
    keys.Press(SDL_SCANCODE_UP);
    Step();
    EXPECT_EQ(tank.aims.size(), 2u) << "started and performed, each heard once";
    tank.Unsubscribe(reader());
    // Nothing is left to remove by this call; it must pass without harm.
    tank.Unsubscribe(reader());
    keys.Release(SDL_SCANCODE_UP);
    Step();
    EXPECT_EQ(tank.aims.size(), 2u);
    EXPECT_TRUE(reader().OnTurretRotateAction.empty());
}

TEST_F(Reader, DisableThenEnableKeepsMapAndSubscribers) {
    InputReader& r = reader();
    Controls* controls = r.controls();
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->Player.enabled());
    tank.Subscribe(r);
    r.OnDisable();
    EXPECT_FALSE(controls->Player.enabled());
    // Pressed and let go entirely while disabled, so that no button is held when the reader is
    // enabled again.
    keys.Press(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_TRUE(tank.fires.empty()) << "nothing while disabled";
    keys.Release(SDL_SCANCODE_SPACE);
    Step();
    r.OnEnable();
    EXPECT_EQ(r.controls(), controls) << "the map is made once";
    keys.Press(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_EQ(tank.fires, (std::vector<bool>{false, true}));
    // A reader added again at each enable would be listed twice here and would raise its events
    // twice per press.
    EXPECT_EQ(controls->Player.receivers(), std::vector<IPlayerActions*>{&r});
}

TEST_F(Reader, ADespawnedTankHearsNothingMore) {
    Tank wreck, fresh;
    wreck.Subscribe(reader());
    fresh.Subscribe(reader());
    keys.Press(SDL_SCANCODE_W);
    Step();
    EXPECT_EQ(wreck.moves, fresh.moves) << "both tanks of this peer hear the reader";
    wreck.Unsubscribe(reader());
    keys.Release(SDL_SCANCODE_W);
    Step();
    // The two entries are the started and performed of the press; the release went to the other
    // tank alone.
    EXPECT_EQ(wreck.moves.size(), 2u);
    EXPECT_EQ(fresh.moves.back(), Vector2(0, 0));
}

TEST(ReaderPerApp, EachAppHasItsOwnReader) {
    auto host = ta::test::MakeApp("host");
    auto client = ta::test::MakeApp("client");
    EXPECT_EQ(&host->Get<InputReader>(), &host->Get<InputReader>());
    Tank onHost, onClient;
    onHost.Subscribe(host->Get<InputReader>());
    onClient.Subscribe(client->Get<InputReader>());
    host->Get<ta::InputSystem>().AddVirtualKeyboard().Press(SDL_SCANCODE_W);
    // Both apps are stepped together, so the client's silence is not for want of frames.
    ta::test::StepFor(0.1, frame, *host, *client);
    EXPECT_EQ(onHost.moves.size(), 2u);
    EXPECT_TRUE(onClient.moves.empty());
}

// The real platform path: an SDL virtual joystick that SDL treats as a game controller, pumped by the
// App's event pump, through the input system and the map to the reader's events.
TEST(ReaderOnSdl, AGameControllerDrivesTheReader) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    {
        // The inner scope destroys the app before SDL_Quit runs.
        auto app = ta::test::MakeApp();
        auto log = ta::test::Capture(*app);
        Tank tank;
        tank.Subscribe(app->Get<InputReader>());
        // As many axes and buttons as SDL's controller enums have, so an enum value can be used
        // directly as an index on the joystick.
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        // Setting the value alone reaches nobody: the step after it lets the pump pick the change
        // up, so each call costs one frame.
        auto set = [&](SDL_GameControllerAxis axis, Sint16 value) {
            SDL_JoystickSetVirtualAxis(joystick, axis, value);
            app->Step(frame);
        };

        app->Step(frame);
        // A reference to the live list: the same variable is read again after the controller has
        // gone, and must then show two devices.
        auto& devices = app->Get<ta::InputSystem>().deviceList();
        ASSERT_EQ(devices.size(), 3u) << "keyboard, mouse and the controller";
        EXPECT_EQ(devices[2]->layout(), ta::DeviceLayout::Gamepad);
        EXPECT_FALSE(devices[2]->isVirtual());
        EXPECT_TRUE(log->Contains(ta::LogLevel::Info, "connected"));

        set(SDL_CONTROLLER_AXIS_LEFTX, 32767);
        EXPECT_EQ(tank.moves.back(), Vector2(1, 0));
        set(SDL_CONTROLLER_AXIS_LEFTX, 0);
        set(SDL_CONTROLLER_AXIS_LEFTY, -32768);
        EXPECT_EQ(tank.moves.back(), Vector2(0, 1)) << "SDL's y grows downwards, ours upwards";
        set(SDL_CONTROLLER_AXIS_LEFTY, 1500);
        EXPECT_EQ(tank.moves.back(), Vector2(0, 0)) << "inside the dead zone";
        set(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
        EXPECT_EQ(tank.aims.back(), Vector2(-1, 0));

        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, SDL_PRESSED);
        app->Step(frame);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, SDL_RELEASED);
        app->Step(frame);
        EXPECT_EQ(tank.fires, (std::vector<bool>{false, true, false}));

        SDL_JoystickClose(joystick);
        // The right stick is still held fully left when the controller goes, so the zero expected
        // below can come from the removal alone.
        SDL_JoystickDetachVirtual(index);
        app->Step(frame);
        EXPECT_EQ(devices.size(), 2u);
        EXPECT_EQ(tank.aims.back(), Vector2(0, 0)) << "a controller that goes leaves its actions at rest";
        EXPECT_TRUE(log->Contains(ta::LogLevel::Info, "disconnected"));
    }
    SDL_Quit();
}

TEST(ReaderOnSdl, AControllerConnectedBeforeTheReaderIsFound) {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    // The stick is put fully left before an app exists, so no later change will announce it.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    {
        auto app = ta::test::MakeApp();
        app->Get<ta::PlatformEvents>();
        ta::test::StepFor(0.1, frame, *app);  // the pump has taken the controller's "added" event already
        Tank tank;
        tank.Subscribe(app->Get<InputReader>());
        app->Step(frame);
        EXPECT_EQ(tank.moves, (std::vector<Vector2>{{-1, 0}, {-1, 0}})) << "found, and its held stick reported";
    }
    // The app is gone by now; the joystick is closed before its device is detached, and SDL ends
    // last.
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    SDL_Quit();
}

}  // namespace
