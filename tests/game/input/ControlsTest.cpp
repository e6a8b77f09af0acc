/*
 * Checks the Controls class against the input asset it is built from: its actions, bindings and
 * control scheme, both from the built-in text and from the file on disk. The expected tables
 * follow the stored order, because the tests compare by index. Further cases attach and detach
 * callback receivers and count the handlers on each action, and the last ones cover construction
 * from incomplete text and use after Dispose.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/App.h"
#include "engine/input/InputSystem.h"
#include "game/Scripts/Input/Controls.h"
#include "game/Scripts/Input/IPlayerActions.h"
#include "tests/support/TestApp.h"

namespace {

using ta::InputActionType;

// Binding groups are stored with a leading semicolon, while the scheme's own bindingGroup has
// none.
constexpr const char* keyboardGroup = ";Keyboard & Mouse";

TEST(Controls, PlayerHasTheFourActionsInOrder) {
    Controls controls;
    struct Expected {
        const char* name;
        InputActionType type;
        const char* control;
        bool initialStateCheck;
    };
    const Expected expected[] = {
        {"Move", InputActionType::Value, "Vector2", true},
        {"TurretRotate", InputActionType::Value, "Vector2", true},
        {"Fire1", InputActionType::Button, "", false},
        {"FKey", InputActionType::Button, "", false},
    };
    EXPECT_EQ(controls.asset().name(), "Controls");
    ASSERT_EQ(controls.asset().actionMaps().size(), 1u);
    auto actions = controls.Player.Get().actions();
    // The loop below indexes the expected table by position, so a different count must stop the
    // test here.
    ASSERT_EQ(actions.size(), std::size(expected));
    for (size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->name(), expected[i].name);
        EXPECT_EQ(actions[i]->type(), expected[i].type) << expected[i].name;
        EXPECT_EQ(actions[i]->expectedControlType(), expected[i].control) << expected[i].name;
        EXPECT_EQ(actions[i]->initialStateCheck(), expected[i].initialStateCheck) << expected[i].name;
        EXPECT_FALSE(actions[i]->id().empty()) << expected[i].name;
    }
    // Compares addresses: the accessors must return the very objects in the map, not copies, or
    // handlers added through one would be missing on the other.
    EXPECT_EQ(&controls.Player.Move(), actions[0]);
    EXPECT_EQ(&controls.Player.TurretRotate(), actions[1]);
    EXPECT_EQ(&controls.Player.Fire1(), actions[2]);
    EXPECT_EQ(&controls.Player.FKey(), actions[3]);
}

// A composite takes one row for itself, with its type as path, followed by one row for each
// direction. Move thus has 1 + 4 rows for WASD and one for the stick. With as many for
// TurretRotate, two for Fire1 and one for FKey, that makes 15. The order is that of the asset, not
// that of the actions.
TEST(Controls, TheFifteenBindingsInStoredOrder) {
    Controls controls;
    // A binding is exactly one of these, so the two flags checked below can never both be
    // expected.
    enum Kind { Plain, Composite, Part };
    struct Expected {
        const char* action;
        const char* path;
        Kind kind;
        const char* name;
        const char* groups;
    };
    const Expected expected[] = {
        {"Fire1", "<Keyboard>/space", Plain, "", keyboardGroup},
        {"Fire1", "<Gamepad>/buttonEast", Plain, "", ""},
        {"Move", "2DVector", Composite, "WASD", ""},
        {"Move", "<Keyboard>/w", Part, "up", keyboardGroup},
        {"Move", "<Keyboard>/s", Part, "down", keyboardGroup},
        {"Move", "<Keyboard>/a", Part, "left", keyboardGroup},
        {"Move", "<Keyboard>/d", Part, "right", keyboardGroup},
        {"Move", "<Gamepad>/leftStick", Plain, "", ""},
        {"FKey", "<Keyboard>/#(F)", Plain, "", keyboardGroup},
        {"TurretRotate", "2DVector", Composite, "Arrow Keys", ""},
        {"TurretRotate", "<Keyboard>/upArrow", Part, "up", ""},
        {"TurretRotate", "<Keyboard>/downArrow", Part, "down", ""},
        {"TurretRotate", "<Keyboard>/leftArrow", Part, "left", ""},
        {"TurretRotate", "<Keyboard>/rightArrow", Part, "right", ""},
        {"TurretRotate", "<Gamepad>/rightStick", Plain, "", ""},
    };
    auto bindings = controls.bindings();
    ASSERT_EQ(bindings.size(), std::size(expected));
    std::set<std::string> ids;
    for (size_t i = 0; i < bindings.size(); ++i) {
        const auto& b = bindings[i];
        const auto& e = expected[i];
        // Adds the binding's number, counted from 1, to every failure in this round.
        SCOPED_TRACE("binding " + std::to_string(i + 1));
        EXPECT_EQ(b.action, e.action);
        EXPECT_EQ(b.path, e.path);
        EXPECT_EQ(b.isComposite, e.kind == Composite);
        EXPECT_EQ(b.isPartOfComposite, e.kind == Part);
        EXPECT_EQ(b.name, e.name);
        EXPECT_EQ(b.groups, e.groups);
        // insert reports false in second when the id was already in the set.
        EXPECT_TRUE(ids.insert(b.id).second) << "ids are unique";
    }
    // Without a mask no group is filtered out, so bindings that name no group, such as the gamepad
    // ones, work as well.
    EXPECT_FALSE(controls.bindingMask().has_value()) << "every binding is live";
    EXPECT_FALSE(controls.devices().has_value());
}

TEST(Controls, TheKeyboardAndMouseScheme) {
    Controls controls;
    ASSERT_EQ(controls.controlSchemes().size(), 1u);
    const ta::InputControlScheme& scheme = controls.KeyboardMouseScheme();
    EXPECT_EQ(&scheme, &controls.controlSchemes()[0]);
    EXPECT_EQ(scheme.name, "Keyboard & Mouse");
    EXPECT_EQ(scheme.bindingGroup, "Keyboard & Mouse");
    ASSERT_EQ(scheme.deviceRequirements.size(), 2u);
    EXPECT_EQ(scheme.deviceRequirements[0].controlPath, "<Keyboard>");
    EXPECT_EQ(scheme.deviceRequirements[1].controlPath, "<Mouse>");
    // Neither optional nor an alternative: the scheme asks for the keyboard and the mouse
    // together.
    for (const auto& r : scheme.deviceRequirements) {
        EXPECT_FALSE(r.isOptional);
        EXPECT_FALSE(r.isOR);
    }
    auto app = ta::test::MakeApp();
    auto& input = app->Get<ta::InputSystem>();
    EXPECT_TRUE(scheme.SupportsDevice(input.keyboard()));
    EXPECT_TRUE(scheme.SupportsDevice(input.mouse()));
    // The gamepad has bindings in the asset but does not belong to this scheme.
    EXPECT_FALSE(scheme.SupportsDevice(input.AddVirtualGamepad()));
}

// The class carries its own copy of the asset text. Changing only one of the two so that binding
// ids are added, removed or reordered fails here.
TEST(Controls, TheCompiledTextIsTheAssetFile) {
    std::ifstream file(std::string(TA_ASSETS_DIR) + "/input/Controls.json");
    ASSERT_TRUE(file) << "assets/input/Controls.json";
    std::stringstream text;
    text << file.rdbuf();
    Controls fromFile(text.str());
    Controls compiled;
    auto a = fromFile.bindings(), b = compiled.bindings();
    // Equal sizes are required first, because the loop runs over one list and indexes both.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].id, b[i].id);
}

struct Receiver : IPlayerActions {
    int calls = 0;
    void OnMove(const ta::InputAction::CallbackContext&) override { ++calls; }
    void OnTurretRotate(const ta::InputAction::CallbackContext&) override { ++calls; }
    void OnFire1(const ta::InputAction::CallbackContext&) override { ++calls; }
    void OnFKey(const ta::InputAction::CallbackContext&) override { ++calls; }
};

// How many handlers each of the three phases of every action has.
std::vector<size_t> HandlerCounts(Controls& c) {
    std::vector<size_t> out;
    // Each action adds three counts in the order started, performed, canceled, so four actions
    // give 12 entries.
    for (ta::InputAction* a : c) out.insert(out.end(), {a->started.size(), a->performed.size(), a->canceled.size()});
    return out;
}

TEST(Controls, CallbackReceiversAreAttachedOnceToEveryPhase) {
    Controls controls;
    Receiver first, second;
    // One entry for each of the 4 actions times 3 phases; the value is the number of receivers
    // attached.
    const std::vector<size_t> none(12, 0), one(12, 1), two(12, 2);

    controls.Player.AddCallbacks(&first);
    controls.Player.AddCallbacks(&first);
    controls.Player.AddCallbacks(nullptr);
    EXPECT_EQ(HandlerCounts(controls), one) << "a receiver already there, or none, is ignored";
    controls.Player.AddCallbacks(&second);
    EXPECT_EQ(HandlerCounts(controls), two);

    // Set replaces where Add appends: both receivers are detached, then the given one is attached,
    // so the counts fall from two to one.
    controls.Player.SetCallbacks(&first);
    EXPECT_EQ(HandlerCounts(controls), one);
    EXPECT_EQ(controls.Player.receivers(), std::vector<IPlayerActions*>{&first});

    // The second receiver was already dropped by the Set above, so this removal must leave the
    // first one's handlers alone.
    controls.Player.RemoveCallbacks(&second);
    EXPECT_EQ(HandlerCounts(controls), one) << "removing one that is not there detaches nothing";
    controls.Player.RemoveCallbacks(&first);
    EXPECT_EQ(HandlerCounts(controls), none);

    controls.Player.SetCallbacks(&second);
    // Setting null detaches whoever is there and attaches nobody, which is the way to clear all
    // receivers at once.
    controls.Player.SetCallbacks(nullptr);
    EXPECT_EQ(HandlerCounts(controls), none);
    EXPECT_TRUE(controls.Player.receivers().empty());
}

// The constructor looks up the map and its actions by exact name. The second text has "Fire" where
// "Fire1" is needed, and the message must name both the action and the map.
TEST(Controls, AMissingMapOrActionStopsTheConstruction) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {R"({"maps": [{"name": "Menu", "actions": []}]})", "no action map \"Player\""},
        {R"({"maps": [{"name": "Player", "actions": [
            {"name": "Move", "type": "value"}, {"name": "TurretRotate", "type": "value"},
            {"name": "Fire", "type": "button"}, {"name": "FKey", "type": "button"}]}]})",
         "no action \"Fire1\" in action map \"Player\""},
    };
    for (const auto& c : cases) {
        try {
            Controls controls(c.text);
            // Reached only if the constructor did not throw. An exception of another type passes
            // the catch below and fails the test as well.
            ADD_FAILURE() << "constructed from " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // The map is complete but there are no control schemes. Construction succeeds, because the
    // scheme is looked up only when it is asked for.
    Controls noScheme(R"({"maps": [{"name": "Player", "actions": [
        {"name": "Move", "type": "value"}, {"name": "TurretRotate", "type": "value"},
        {"name": "Fire1", "type": "button"}, {"name": "FKey", "type": "button"}]}]})");
    EXPECT_THROW(noScheme.KeyboardMouseScheme(), std::invalid_argument);
}

// EXPECT_THROW also accepts derived types, and std::invalid_argument derives from
// std::logic_error, so either would pass here. The object is still destroyed at the end of the
// test, so its destructor has to cope with an earlier Dispose.
TEST(Controls, AfterDisposeEveryUseIsAClearError) {
    Controls controls;
    controls.Dispose();
    EXPECT_THROW(controls.Player.Move(), std::logic_error);
    EXPECT_THROW(controls.Player.Enable(), std::logic_error);
    EXPECT_THROW(controls.FindAction("Move"), std::logic_error);
    EXPECT_THROW(controls.KeyboardMouseScheme(), std::logic_error);
}

}  // namespace
