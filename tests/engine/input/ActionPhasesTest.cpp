/*
 * Drives input actions with virtual devices and checks the exact order of the started, performed
 * and canceled reports. Device changes wait until the App steps, so a test changes a key or stick,
 * steps, then takes an action's log and compares it. Taking a log empties it, so a comparison
 * covers only what came since the last take. Enabling happens inside an App::Scope, which decides
 * the App whose devices an asset reads. The later tests leave the shared fixture to cover two Apps
 * side by side, and assets that are destroyed from a callback or outlive their App.
 */
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "tests/engine/input/ActionLog.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

using test::Canceled;
using test::Performed;
using test::Reports;
using test::Started;

// Seconds of game time per step, so a StepFor of 1.0 runs about sixty steps.
constexpr double frame = 1.0 / 60;

// Drive and Boost ask for the initial state check while Aim and Shoot do not, which gives a
// checked and an unchecked action of both types. The gamepad bindings carry no group, so a mask on
// "Keyboard & Mouse" shuts them out. Honk is bound to a displayed character rather than to a key
// position.
constexpr const char* assetText = R"json({
  "name": "Phases",
  "maps": [ {
    "name": "Tank",
    "actions": [
      { "name": "Drive", "type": "value", "expectedControlType": "Vector2", "initialStateCheck": true },
      { "name": "Aim", "type": "value", "expectedControlType": "Vector2" },
      { "name": "Shoot", "type": "button" },
      { "name": "Boost", "type": "button", "initialStateCheck": true },
      { "name": "Honk", "type": "button" }
    ],
    "bindings": [
      { "action": "Drive", "path": "2DVector", "composite": true, "name": "WASD" },
      { "action": "Drive", "path": "<Keyboard>/w", "part": true, "name": "up", "groups": ";Keyboard & Mouse" },
      { "action": "Drive", "path": "<Keyboard>/s", "part": true, "name": "down", "groups": ";Keyboard & Mouse" },
      { "action": "Drive", "path": "<Keyboard>/a", "part": true, "name": "left", "groups": ";Keyboard & Mouse" },
      { "action": "Drive", "path": "<Keyboard>/d", "part": true, "name": "right", "groups": ";Keyboard & Mouse" },
      { "action": "Drive", "path": "<Gamepad>/leftStick" },
      { "action": "Aim", "path": "<Gamepad>/rightStick" },
      { "action": "Shoot", "path": "<Keyboard>/space", "groups": ";Keyboard & Mouse" },
      { "action": "Shoot", "path": "<Gamepad>/buttonEast" },
      { "action": "Boost", "path": "<Keyboard>/b" },
      { "action": "Honk", "path": "<Keyboard>/#(F)" }
    ]
  } ]
})json";

// Members are built in the order written and destroyed in reverse. The App has to come before the
// devices taken from it, and the asset before the map and the logs that refer into it, so
// reordering these lines would leave references to objects that do not exist yet.
struct Phases : ::testing::Test {
    std::unique_ptr<App> app = test::MakeApp();
    InputSystem& input = app->Get<InputSystem>();
    Keyboard& keys = input.AddVirtualKeyboard();
    Gamepad& pad = input.AddVirtualGamepad();
    std::unique_ptr<InputActionAsset> asset = InputActionAsset::FromJson(assetText, "phases");
    // The true argument turns an unknown name into an exception, so the dereference is not reached
    // with a null pointer.
    InputActionMap& map = *asset->FindActionMap("Tank", true);
    test::ActionLog drive{*map.FindAction("Drive", true)};
    test::ActionLog aim{*map.FindAction("Aim", true)};
    test::ActionLog shoot{*map.FindAction("Shoot", true)};
    test::ActionLog boost{*map.FindAction("Boost", true)};
    test::ActionLog honk{*map.FindAction("Honk", true)};

    // Not done in the constructor, so that a test can hold controls or relabel keys before the map
    // goes live. The scope makes this fixture's App the current one while the map is enabled.
    void Enable() {
        App::Scope scope(*app);
        map.Enable();
    }
    void Step() { app->Step(frame); }
};

TEST_F(Phases, AValueActionStartsChangesAndReturnsToRest) {
    Enable();
    Step();
    pad.SetLeftStick({1, 0});
    EXPECT_TRUE(drive.reports.empty()) << "a device change waits for the input step";
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Started(1, 0), Performed(1, 0)}));
    pad.SetLeftStick({0, -1});
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Performed(0, -1)}));
    pad.SetLeftStick({0, -1});
    Step();
    EXPECT_EQ(drive.Take(), Reports{}) << "no change, no callback";
    // The stick's length here is about 0.054, small enough to count as zero, so the action ends
    // although the raw position is not exactly centred.
    pad.SetLeftStick({0.05f, 0.02f});
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Canceled()})) << "inside the dead zone the stick is at rest";
    EXPECT_EQ(drive.action->ReadValue<Vector2>(), Vector2::zero());
    // Waiting means enabled and at rest, which is where a canceled action of an enabled map ends
    // up.
    EXPECT_EQ(drive.action->phase(), InputActionPhase::Waiting);
}

TEST_F(Phases, AButtonReportsItsPressOnceAndItsRelease) {
    Enable();
    Step();
    keys.Press(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_EQ(shoot.Take(), (Reports{Started(1), Performed(1)}));
    // About sixty steps with the key down; a report per step instead of per change would show up
    // here.
    test::StepFor(1.0, frame, *app);
    EXPECT_EQ(shoot.Take(), Reports{}) << "nothing while held";
    keys.Release(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_EQ(shoot.Take(), (Reports{Canceled()}));

    // Both changes are queued before the step, which applies them one after the other. Looking
    // only at the final key state would lose the tap.
    keys.Press(SDL_SCANCODE_SPACE);
    keys.Release(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_EQ(shoot.Take(), (Reports{Started(1), Performed(1), Canceled()})) << "a tap inside one frame still counts";
}

// A key counts as fully on or off, and opposite keys cancel before the result is scaled to length
// 1. W with D gives (1, 1), scaled to about (0.707, 0.707); W, S and D together leave (1, 0),
// since up and down cancel first.
TEST_F(Phases, TheCompositeIsDigitalAndNormalised) {
    Enable();
    Step();
    struct Case {
        std::vector<SDL_Scancode> held;
        Vector2 value;  // zero: at rest
    };
    const float d = 0.70710677f;
    const Case cases[] = {
        {{SDL_SCANCODE_W}, {0, 1}},
        {{SDL_SCANCODE_S}, {0, -1}},
        {{SDL_SCANCODE_A}, {-1, 0}},
        {{SDL_SCANCODE_D}, {1, 0}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_S}, {0, 0}},
        {{SDL_SCANCODE_A, SDL_SCANCODE_D}, {0, 0}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_D}, {d, d}},
        {{SDL_SCANCODE_S, SDL_SCANCODE_A}, {-d, -d}},
        {{SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_D}, {1, 0}},
    };
    // The cases share one fixture, so each must release its keys and be back at rest before the
    // next begins.
    for (const auto& c : cases) {
        for (auto k : c.held) keys.Press(k);
        Step();
        // Each press is its own change, so the callbacks pass through the keys one by one; what counts is
        // where they end.
        EXPECT_EQ(drive.action->ReadValue<Vector2>(), c.value) << c.held.size() << " keys, first " << c.held[0];
        // An enabled action waits exactly when its value is zero, so the phase and the value must
        // agree in the cancelling cases too.
        bool atRest = drive.action->phase() == InputActionPhase::Waiting;
        EXPECT_EQ(atRest, c.value == Vector2::zero());
        for (auto k : c.held) keys.Release(k);
        Step();
        EXPECT_EQ(drive.action->phase(), InputActionPhase::Waiting);
    }
}

// W alone gives (0, 1). Adding S makes the sum zero, which cancels the action although two keys
// are down. Releasing W leaves S alone at (0, -1), and because the action had come to rest this is
// a new start, not just another performed.
TEST_F(Phases, OppositeKeysPressedInTurnCancelTheAction) {
    Enable();
    Step();
    keys.Press(SDL_SCANCODE_W);
    Step();
    keys.Press(SDL_SCANCODE_S);
    Step();
    keys.Release(SDL_SCANCODE_W);
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Started(0, 1), Performed(0, 1), Canceled(), Started(0, -1), Performed(0, -1)}));
}

TEST_F(Phases, TheMostActuatedControlDrivesTheAction) {
    Enable();
    Step();
    pad.SetLeftStick({0.525f, 0});  // 0.5 after the dead zone
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Started(0.5f, 0), Performed(0.5f, 0)}));
    keys.Press(SDL_SCANCODE_W);
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Performed(0, 1)})) << "a key (1) beats the half-pushed stick";
    // Stick and key now both have magnitude 1, and an equal control does not take over.
    pad.SetLeftStick({1, 0});
    Step();
    EXPECT_EQ(drive.Take(), Reports{}) << "a tie leaves the key that drives it in charge";
    // The stick, still fully pushed, takes over in the same change. The action does not pass
    // through rest, so there is a performed and no canceled.
    keys.Release(SDL_SCANCODE_W);
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Performed(1, 0)}));
    pad.SetLeftStick({});
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Canceled()}));
}

TEST_F(Phases, TwoButtonsOnOneActionMakeOnePress) {
    Enable();
    Step();
    keys.Press(SDL_SCANCODE_SPACE);
    // The pad button goes down before the key comes up, so one of the two is down after each of
    // the three changes. With these two lines swapped the action would come to rest in between and
    // report a second press.
    pad.SetButtonEast(true);
    keys.Release(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_EQ(shoot.Take(), (Reports{Started(1), Performed(1)}));
    pad.SetButtonEast(false);
    Step();
    EXPECT_EQ(shoot.Take(), (Reports{Canceled()}));
}

TEST_F(Phases, ControlsHeldAtEnableReportOnlyWithTheInitialStateCheck) {
    keys.Press(SDL_SCANCODE_D);      // Drive: value, checked
    pad.SetRightStick({0, 1});       // Aim: value, not checked
    keys.Press(SDL_SCANCODE_SPACE);  // Shoot: button, not checked
    keys.Press(SDL_SCANCODE_B);      // Boost: button, checked
    // Applies the presses while the map is still disabled. Without this step they would still be
    // queued at Enable and could arrive as fresh changes, which is not the case under test.
    Step();
    Enable();
    EXPECT_EQ(drive.Take(), Reports{}) << "the check runs in the input step, not inside Enable";
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Started(1, 0), Performed(1, 0)}));
    EXPECT_EQ(boost.Take(), (Reports{Started(1), Performed(1)}));
    EXPECT_EQ(aim.Take(), Reports{});
    EXPECT_EQ(shoot.Take(), Reports{});

    // The stick moves from one pushed position to another without passing through the centre.
    // Since nothing was reported for it before, this change brings a started as well as a
    // performed.
    pad.SetRightStick({-1, 0});
    keys.Release(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_EQ(aim.Take(), (Reports{Started(-1, 0), Performed(-1, 0)})) << "an unchecked value waits for the next change";
    EXPECT_EQ(shoot.Take(), Reports{}) << "the release of a press it never reported";
    keys.Press(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_EQ(shoot.Take(), (Reports{Started(1), Performed(1)})) << "an unchecked button waits for a new press";
}

TEST_F(Phases, DisablingCancelsAtOnceAndEnablingLooksAgain) {
    Enable();
    Step();
    keys.Press(SDL_SCANCODE_W);
    Step();
    // Throws away the start reports so that the next comparison sees only what Disable causes.
    drive.Take();
    // No step follows before the check: the cancel is reported from within Disable itself.
    map.Disable();
    EXPECT_EQ(drive.Take(), (Reports{Canceled()}));
    EXPECT_FALSE(drive.action->enabled());
    // W is still down from before, and the keyboard keeps its state while the map is off. Enabling
    // again therefore finds W and D held, and the initial state check reports the diagonal.
    keys.Press(SDL_SCANCODE_D);
    Step();
    EXPECT_EQ(drive.Take(), Reports{}) << "a disabled map reports nothing";
    const float d = 0.70710677f;
    Enable();
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Started(d, d), Performed(d, d)}));
}

TEST_F(Phases, ARemovedDeviceLeavesItsActionsAtRest) {
    Enable();
    Step();
    pad.SetLeftStick({0, 1});
    pad.SetButtonEast(true);
    Step();
    drive.Take();
    shoot.Take();
    // Both actions driven by the pad are in progress here. Removal has to end them in the next
    // step, without any release from the pad itself.
    input.RemoveDevice(pad);
    pad.SetLeftStick({1, 0});  // too late: the device goes first
    Step();
    EXPECT_EQ(drive.Take(), (Reports{Canceled()}));
    EXPECT_EQ(shoot.Take(), (Reports{Canceled()}));
    EXPECT_EQ(input.deviceList().size(), 3u) << "the platform keyboard and mouse and the virtual keyboard";
}

TEST_F(Phases, ADisplayedCharacterBindingFollowsTheLayout) {
    // A layout that shows F on the key where a US keyboard has Y, and something else on the F key.
    keys.SetLayoutLabel(SDL_SCANCODE_Y, SDLK_f);
    // After both labels, the key at the F position shows U and the key at the Y position shows F.
    // A binding to "#(F)" must follow the label, so the first press below does nothing and the
    // second one honks.
    keys.SetLayoutLabel(SDL_SCANCODE_F, SDLK_u);
    Enable();
    Step();
    keys.Press(SDL_SCANCODE_F);
    Step();
    EXPECT_EQ(honk.Take(), Reports{});
    keys.Press(SDL_SCANCODE_Y);
    Step();
    EXPECT_EQ(honk.Take(), (Reports{Started(1), Performed(1)}));
}

TEST_F(Phases, TheMaskAndTheDeviceListLimitWhatIsLive) {
    Enable();
    Step();
    // The mask lets through only bindings in the named group, so Shoot can be driven by space but
    // not by the pad button.
    asset->SetBindingMask(InputBinding::MaskByGroup("Keyboard & Mouse"));
    pad.SetButtonEast(true);
    Step();
    EXPECT_EQ(shoot.Take(), Reports{}) << "the gamepad binding is in no group";
    // The pad button is still held from before and does not change again. Shoot has no initial
    // state check, yet lifting the mask is enough to have the held button reported.
    asset->SetBindingMask(std::nullopt);
    Step();
    EXPECT_EQ(shoot.Take(), (Reports{Started(1), Performed(1)})) << "lifting the mask counts as a change";

    // Limits the asset to the virtual keyboard by device id. The pad button that holds Shoot is no
    // longer among its controls, so the press ends although the button stays down.
    asset->SetDevices(std::vector<int>{keys.deviceId()});
    Step();
    EXPECT_EQ(shoot.Take(), (Reports{Canceled()}));
    asset->SetDevices(std::nullopt);
    Step();
    shoot.Take();
}

TEST_F(Phases, AThrowingHandlerIsLoggedAndInputGoesOn) {
    auto log = test::Capture(*app);
    struct Thrower {
        void Hit(const InputAction::CallbackContext&) { throw std::runtime_error("handler broke"); }
    } thrower;
    // Handlers run in the order they were added, and the fixture's log was attached earlier, so it
    // records the performed before this one throws.
    shoot.action->performed.Subscribe(&thrower, &Thrower::Hit);
    Enable();
    Step();
    keys.Press(SDL_SCANCODE_SPACE);
    EXPECT_NO_THROW(Step());
    EXPECT_TRUE(log->Contains(LogLevel::Error, "handler broke"));
    keys.Release(SDL_SCANCODE_SPACE);
    Step();
    EXPECT_EQ(shoot.Take(), (Reports{Started(1), Performed(1), Canceled()}));
    // The thrower is a local that dies before the fixture's asset does, so the event must not keep
    // a pointer to it.
    shoot.action->performed.Unsubscribe(&thrower, &Thrower::Hit);
}

// Two Apps and two assets read from the same text: W pressed on a keyboard of the first must drive
// only the first asset, though both are enabled and both Apps are stepped.
TEST(PhasesAcrossApps, EachAppReadsOnlyItsOwnDevices) {
    auto a = test::MakeApp("a");
    auto b = test::MakeApp("b");
    auto assetA = InputActionAsset::FromJson(assetText);
    auto assetB = InputActionAsset::FromJson(assetText);
    {
        App::Scope scope(*a);
        assetA->Enable();
    }
    {
        App::Scope scope(*b);
        assetB->Enable();
    }
    test::ActionLog logA(*assetA->FindAction("Drive")), logB(*assetB->FindAction("Drive"));
    // This keyboard is added after the asset was enabled, so the bindings must also pick up
    // devices that appear later.
    a->Get<InputSystem>().AddVirtualKeyboard().Press(SDL_SCANCODE_W);
    test::StepFor(0.1, frame, *a, *b);
    EXPECT_EQ(logA.Take(), (Reports{Started(0, 1), Performed(0, 1)}));
    EXPECT_EQ(logB.Take(), Reports{});
}

// An App whose asset is enabled, and a handler that destroys that asset from its callback.
struct AssetDestroyedByAHandler {
    // Declared first and therefore destroyed last, after any asset that the handler has not
    // already destroyed.
    std::unique_ptr<App> app = test::MakeApp();
    std::unique_ptr<InputActionAsset> asset = InputActionAsset::FromJson(assetText);
    Keyboard& keys = app->Get<InputSystem>().AddVirtualKeyboard();
    int calls = 0;
    AssetDestroyedByAHandler() {
        App::Scope scope(*app);
        asset->Enable();
    }
    // Runs in the middle of a raise, so the code that called it must not touch the asset, its maps
    // or its actions once it returns. The count shows whether it is called again after that.
    void Hit(const InputAction::CallbackContext&) {
        ++calls;
        asset.reset();
    }
};

TEST(PhasesTeardown, AHandlerMayDestroyTheAssetItListensTo) {
    AssetDestroyedByAHandler t;
    t.asset->FindAction("Shoot")->started.Subscribe(&t, &AssetDestroyedByAHandler::Hit);
    t.keys.Press(SDL_SCANCODE_SPACE);
    // Gives Drive a start that is due after Shoot's handler has destroyed the asset, so the input
    // step has to stop using both in the middle of its work.
    t.keys.Press(SDL_SCANCODE_W);
    t.app->Step(frame);
    // A second step checks that the input system has kept nothing of the destroyed asset.
    t.app->Step(frame);
    EXPECT_EQ(t.calls, 1);
    EXPECT_EQ(t.asset, nullptr);
}

// Disabling cancels the actions in progress, and the cancel handler destroys the object whose
// Disable is still running. It is tried through the map and through the asset, because each call
// must notice that it is gone.
TEST(PhasesTeardown, ACancelHandlerMayDestroyTheAssetThatIsBeingDisabled) {
    enum class Off { Map, Asset };
    for (Off off : {Off::Map, Off::Asset}) {
        AssetDestroyedByAHandler t;
        t.asset->FindAction("Shoot")->canceled.Subscribe(&t, &AssetDestroyedByAHandler::Hit);
        // Actions after the one whose handler destroys the asset are in progress too.
        t.keys.Press(SDL_SCANCODE_SPACE);
        t.keys.Press(SDL_SCANCODE_W);
        t.keys.Press(SDL_SCANCODE_B);
        t.app->Step(frame);
        // Confirms that a further action is in progress. Otherwise there might be nothing left to
        // cancel after the handler runs, and the test would prove little.
        ASSERT_TRUE(t.asset->FindAction("Boost")->phase() == InputActionPhase::Performed);
        if (off == Off::Map)
            t.asset->FindActionMap("Tank")->Disable();
        else
            t.asset->Disable();
        EXPECT_EQ(t.calls, 1);
        EXPECT_EQ(t.asset, nullptr);
        t.app->Step(frame);
    }
}

TEST(PhasesTeardown, AnAssetMayOutliveItsApp) {
    auto asset = InputActionAsset::FromJson(assetText);
    {
        auto app = test::MakeApp();
        // Declared after the App and so destroyed before it, which ends the scope while its App
        // still exists.
        App::Scope scope(*app);
        asset->Enable();
        app->Get<InputSystem>().AddVirtualKeyboard().Press(SDL_SCANCODE_W);
        app->Step(frame);
        EXPECT_TRUE(asset->FindAction("Drive")->enabled());
    }
    // The end of the App has switched the action off without a call to Disable.
    EXPECT_FALSE(asset->FindAction("Drive")->enabled());
    asset->Disable();
    asset->Enable();
    EXPECT_FALSE(asset->FindAction("Drive")->enabled()) << "with its App gone the asset stays off";
}

}  // namespace
}  // namespace ta
