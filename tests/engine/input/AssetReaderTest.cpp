/*
 * Checks how an input asset is read from JSON, searched by name, id or binding, and refused with a
 * located error when the text is wrong. One well-formed text serves the reading and lookup tests,
 * while a table of broken texts pairs each fault with the line and words its error must carry. The
 * last test parses control paths directly, the same notation that the bindings in the JSON use.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/InputActionAsset.h"

namespace ta {
namespace {

// Several things here are chosen for the tests. Shoot exists in both maps, to show which one an
// unqualified search finds. "Keys" names both a composite and a control scheme. One group list
// starts with a semicolon and another holds two groups. The Menu map has neither ids nor bindings,
// so both may be left out.
constexpr const char* validAsset = R"json({
  "name": "Test",
  "maps": [
    {
      "name": "Main", "id": "m1",
      "actions": [
        { "name": "Steer", "id": "a1", "type": "value", "expectedControlType": "Vector2", "initialStateCheck": true },
        { "name": "Shoot", "id": "a2", "type": "button" }
      ],
      "bindings": [
        { "id": "b1", "action": "Steer", "path": "2DVector", "composite": true, "name": "Keys" },
        { "id": "b2", "action": "Steer", "path": "<Keyboard>/w", "part": true, "name": "up", "groups": ";Keyboard" },
        { "id": "b3", "action": "Steer", "path": "<Keyboard>/s", "part": true, "name": "down" },
        { "id": "b4", "action": "Steer", "path": "<Gamepad>/leftStick" },
        { "id": "b5", "action": "Shoot", "path": "<Keyboard>/#(F)", "groups": "Keyboard;Pad" }
      ]
    },
    { "name": "Menu", "actions": [ { "name": "Shoot", "type": "button" } ] }
  ],
  "controlSchemes": [
    { "name": "Keys", "bindingGroup": "Keyboard",
      "devices": [ { "path": "<Keyboard>" }, { "path": "<Mouse>", "optional": true, "or": true } ] }
  ]
})json";

TEST(ActionAsset, ReadsMapsActionsBindingsAndSchemes) {
    auto asset = InputActionAsset::FromJson(validAsset);
    EXPECT_EQ(asset->name(), "Test");
    ASSERT_EQ(asset->actionMaps().size(), 2u);
    InputActionMap& main = *asset->actionMaps()[0];
    EXPECT_EQ(main.name(), "Main");
    EXPECT_EQ(main.id(), "m1");
    ASSERT_EQ(main.actions().size(), 2u);
    InputAction& steer = *main.actions()[0];
    EXPECT_EQ(steer.name(), "Steer");
    EXPECT_EQ(steer.type(), InputActionType::Value);
    EXPECT_EQ(steer.expectedControlType(), "Vector2");
    EXPECT_TRUE(steer.initialStateCheck());
    InputAction& shoot = *main.actions()[1];
    EXPECT_EQ(shoot.type(), InputActionType::Button);
    // Shoot leaves out the control type and the initial state check; they read as an empty string
    // and false.
    EXPECT_EQ(shoot.expectedControlType(), "");
    EXPECT_FALSE(shoot.initialStateCheck());
    // Reading an asset does not enable its actions.
    EXPECT_FALSE(shoot.enabled());

    // A composite and its parts are separate entries in one flat list, kept in the order of the
    // text. That order carries meaning, because a part belongs to the composite it follows.
    ASSERT_EQ(main.bindings().size(), 5u);
    const InputBinding& composite = main.bindings()[0];
    EXPECT_TRUE(composite.isComposite);
    // For a composite the path holds its kind, not a control.
    EXPECT_EQ(composite.path, "2DVector");
    EXPECT_EQ(composite.name, "Keys");
    const InputBinding& up = main.bindings()[1];
    EXPECT_TRUE(up.isPartOfComposite);
    EXPECT_EQ(up.name, "up");
    // The text of the groups is kept as written, with its leading semicolon, while groupList
    // splits it and drops the empty entry in front: ";Keyboard" gives one group and "Keyboard;Pad"
    // gives two.
    EXPECT_EQ(up.groups, ";Keyboard");
    EXPECT_EQ(up.groupList(), (std::vector<std::string>{"Keyboard"}));
    EXPECT_EQ(main.bindings()[4].groupList(), (std::vector<std::string>{"Keyboard", "Pad"}));
    // Four entries belong to Steer: the composite itself, its two parts and the stick.
    EXPECT_EQ(steer.bindings().size(), 4u);
    EXPECT_EQ(shoot.bindings().size(), 1u);

    ASSERT_EQ(asset->controlSchemes().size(), 1u);
    const InputControlScheme& scheme = asset->controlSchemes()[0];
    EXPECT_EQ(scheme.bindingGroup, "Keyboard");
    ASSERT_EQ(scheme.deviceRequirements.size(), 2u);
    EXPECT_FALSE(scheme.deviceRequirements[0].isOptional);
    EXPECT_TRUE(scheme.deviceRequirements[1].isOptional);
    EXPECT_TRUE(scheme.deviceRequirements[1].isOR);
    // The search goes by the scheme's name, not its binding group "Keyboard", and gives -1 when no
    // scheme has that name.
    EXPECT_EQ(asset->FindControlSchemeIndex("Keys"), 0);
    EXPECT_EQ(asset->FindControlSchemeIndex("Pad"), -1);
}

TEST(ActionAsset, FindsMapsActionsAndBindings) {
    auto asset = InputActionAsset::FromJson(validAsset);
    InputActionMap* main = asset->FindActionMap("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(asset->FindActionMap("m1"), main) << "by id";
    InputAction* steer = main->FindAction("Steer");
    // A plain name or id is looked for in all maps, whereas "Map/Action" looks in the named map
    // only. That is why "Menu/Steer" finds nothing although Steer exists in Main.
    EXPECT_EQ(asset->FindAction("Steer"), steer);
    EXPECT_EQ(asset->FindAction("a1"), steer);
    EXPECT_EQ(asset->FindAction("Main/Steer"), steer);
    EXPECT_EQ(asset->FindAction("Shoot"), main->FindAction("Shoot")) << "the first map with the name wins";
    EXPECT_EQ(asset->FindAction("Menu/Shoot"), asset->FindActionMap("Menu")->FindAction("Shoot"));
    EXPECT_EQ(asset->FindAction("Menu/Steer"), nullptr);
    EXPECT_TRUE(asset->Contains(steer));
    // Iterating over the asset yields the actions of all its maps: Steer and Shoot from Main, then
    // Shoot from Menu, which makes 3.
    int count = 0;
    for (InputAction* a : *asset) count += asset->Contains(a);
    EXPECT_EQ(count, 3);

    // Caught by hand rather than with EXPECT_THROW so that the whole message can be compared. It
    // names both the map asked for and the asset, which is what someone with a misspelled name
    // needs.
    try {
        asset->FindActionMap("Vehicle", true);
        FAIL() << "expected a throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "no action map \"Vehicle\" in asset \"Test\"");
    }
    EXPECT_THROW(main->FindAction("Jump", true), std::invalid_argument);

    InputAction* found = nullptr;
    // The result is a position among the found action's own bindings, not the map's. The binding
    // in group "Pad" is fifth in Main but the only one of Shoot, so the answer is 0.
    EXPECT_EQ(asset->FindBinding(InputBinding::MaskByGroup("Pad"), found), 0);
    EXPECT_EQ(found, main->FindAction("Shoot"));
    // Only the path is filled in, so the other fields do not restrict the match. Within Steer the
    // composite is 0, the up part 1 and the down part 2.
    EXPECT_EQ(asset->FindBinding(InputBinding{.path = "<Keyboard>/s"}, found), 2);
    EXPECT_EQ(found, steer);
    // When nothing matches, the output pointer is also set to null, so it does not keep Steer from
    // the search before.
    EXPECT_EQ(asset->FindBinding(InputBinding::MaskByGroup("Touch"), found), -1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(asset->bindings().size(), 5u);
}

// Each text holds one fault, and reading it must stop with an InputAssetError that names the file,
// the line and the problem.
TEST(ActionAsset, AMalformedTextIsOneErrorNamingItsLine) {
    struct Case {
        const char* text;
        int line;
        // Only a part of the message, so the words around it may change without breaking the test.
        const char* says;
    };
    const Case cases[] = {
        {"", 1, "unexpected end of input"},
        {"{\n  \"maps\": [\n    { \"name\": \"M\", \"actions\": [], },\n  ]\n}", 3, "unexpected '}'"},
        {"{\n  \"maps\": [ { \"name\": \"M\",\n    \"actions\": [ { \"name\": \"A\", \"type\": \"button\", \"initialStateCheck\": tru } ] } ]\n}", 3,
         "invalid literal"},
        {"{\n  \"maps\": [],\n  \"maps\": []\n}", 3, "key \"maps\" appears twice"},
        {"[\n]", 1, "must be an object, not an array"},
        {"{\n  \"name\": \"X\"\n}", 1, "the asset has no \"maps\""},
        {"{ \"maps\": [\n  { \"name\": \"M\", \"actions\": [\n    { \"name\": \"A\" }\n  ] } ] }", 3, "an action has no \"type\""},
        {"{ \"maps\": [\n  { \"name\": \"M\", \"actions\": [\n    { \"name\": \"A\",\n      \"type\": \"vaule\" }\n  ] } ] }", 4,
         "action \"A\" has type \"vaule\""},
        {"{ \"maps\": [\n  { \"name\": \"M\", \"actions\": [\n    { \"name\": \"A\", \"type\": \"value\",\n      \"intialStateCheck\": true }\n  ] } ] }",
         4, "unknown key \"intialStateCheck\" in an action"},
        {"{ \"maps\": [\n  { \"name\": \"M\", \"actions\": [\n    { \"name\": \"A\", \"type\": \"button\", \"initialStateCheck\": \"yes\" }\n  ] } ] }",
         3, "\"initialStateCheck\" must be a boolean, not a string"},
        {"{ \"maps\": [\n  { \"name\": \"M\", \"actions\": [\n    { \"name\": \"A\", \"type\": \"button\" },\n    { \"name\": \"A\", \"type\": \"value\" }\n  ] } ] }",
         4, "action \"A\" appears twice"},
        {"{ \"maps\": [\n  { \"name\": \"M\", \"actions\": [ { \"name\": \"A\", \"type\": \"value\", \"expectedControlType\": \"Vector3\" } ] } ] }",
         2, "expects control type \"Vector3\""},
        {"{ \"maps\": [ { \"name\": \"M\",\n  \"actions\": [ { \"name\": \"Fire\", \"type\": \"button\" } ],\n  \"bindings\": [\n"
         "    { \"action\": \"Fier\", \"path\": \"<Keyboard>/space\" } ] } ] }",
         4, "names action \"Fier\", which map \"M\" lacks"},
        {"{ \"maps\": [ { \"name\": \"M\",\n  \"actions\": [ { \"name\": \"Fire\", \"type\": \"button\" } ],\n  \"bindings\": [\n"
         "    { \"action\": \"Fire\", \"path\": \"<Keyboard>/spacebar\" } ] } ] }",
         4, "\"<Keyboard>/spacebar\" names no keyboard key"},
        {"{ \"maps\": [ { \"name\": \"M\",\n  \"actions\": [ { \"name\": \"Fire\", \"type\": \"button\" } ],\n  \"bindings\": [\n"
         "    { \"action\": \"Fire\", \"path\": \"<Joystick>/trigger\" } ] } ] }",
         4, "unknown device <Joystick>"},
        {"{ \"maps\": [ { \"name\": \"M\",\n  \"actions\": [ { \"name\": \"Fire\", \"type\": \"button\" } ],\n  \"bindings\": [\n"
         "    { \"action\": \"Fire\", \"path\": \"<Gamepad>/buttonSouth\" } ] } ] }",
         4, "names no control of <Gamepad>"},
        {"{ \"maps\": [ { \"name\": \"M\",\n  \"actions\": [ { \"name\": \"Fire\", \"type\": \"button\" } ],\n  \"bindings\": [\n"
         "    { \"action\": \"Fire\", \"path\": \"<Keyboard>/#(FF)\" } ] } ] }",
         4, "must name one displayed character"},
        {"{ \"maps\": [ { \"name\": \"M\",\n  \"actions\": [ { \"name\": \"Go\", \"type\": \"value\", \"expectedControlType\": \"Vector2\" } ],\n"
         "  \"bindings\": [\n    { \"action\": \"Go\", \"path\": \"<Keyboard>/w\", \"part\": true, \"name\": \"up\" } ] } ] }",
         4, "part \"up\" does not follow a composite"},
        {"{ \"maps\": [ { \"name\": \"M\",\n  \"actions\": [ { \"name\": \"Go\", \"type\": \"value\", \"expectedControlType\": \"Vector2\" } ],\n"
         "  \"bindings\": [\n    { \"action\": \"Go\", \"path\": \"2DVector\", \"composite\": true },\n"
         "    { \"action\": \"Go\", \"path\": \"<Keyboard>/w\", \"part\": true, \"name\": \"forward\" } ] } ] }",
         5, "no part \"forward\""},
        {"{ \"maps\": [ { \"name\": \"M\",\n  \"actions\": [ { \"name\": \"Go\", \"type\": \"value\", \"expectedControlType\": \"Vector2\" } ],\n"
         "  \"bindings\": [\n    { \"action\": \"Go\", \"path\": \"2DVector\", \"composite\": true, \"name\": \"WASD\" },\n"
         "    { \"action\": \"Go\", \"path\": \"<Gamepad>/leftStick\" } ] } ] }",
         4, "composite \"WASD\" has no parts"},
        {"{ \"maps\": [ { \"name\": \"M\",\n  \"actions\": [ { \"name\": \"Go\", \"type\": \"value\", \"expectedControlType\": \"Vector2\" } ],\n"
         "  \"bindings\": [\n    { \"action\": \"Go\", \"path\": \"1DAxis\", \"composite\": true } ] } ] }",
         4, "unknown composite \"1DAxis\""},
        {"{ \"maps\": [ { \"name\": \"M\",\n  \"actions\": [ { \"name\": \"Go\", \"type\": \"value\", \"expectedControlType\": \"Vector2\" } ],\n"
         "  \"bindings\": [\n    { \"action\": \"Go\", \"path\": \"<Keyboard>/w\" } ] } ] }",
         4, "gives a button, but action \"Go\" expects Vector2"},
        {"{ \"maps\": [ { \"name\": \"M\", \"id\": \"x1\",\n  \"actions\": [\n    { \"name\": \"Go\", \"id\": \"x1\", \"type\": \"button\" } ] } ] }",
         3, "id \"x1\" is used twice"},
        {"{ \"maps\": [],\n  \"controlSchemes\": [ { \"name\": \"Pad\",\n    \"devices\": [ { \"path\": \"<Gamepad>\" },\n"
         "      { \"path\": \"<Touchscreen>\" } ] } ] }",
         4, "unknown device \"<Touchscreen>\""},
    };
    for (const auto& c : cases) {
        try {
            InputActionAsset::FromJson(c.text, "broken.json");
            // Records the failure and lets the loop go on to the other cases, where FAIL would
            // leave the test at once.
            ADD_FAILURE() << "no error for:\n" << c.text;
        } catch (const InputAssetError& e) {
            std::string what = e.what();
            EXPECT_EQ(e.line(), c.line) << what;
            EXPECT_EQ(what.rfind("broken.json: line " + std::to_string(c.line) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what << "\n  should say: " << c.says;
        }
    }
}

// Covers the mapping from path text to device and control, with one row per control, then a few
// paths that must be refused.
TEST(ControlPath, ResolvesTheKnownControls) {
    struct Case {
        const char* path;
        DeviceLayout layout;
        // What the number means depends on the other fields: a scancode for a key by position, an
        // SDL keycode for a key by displayed character, and an enum value for the gamepad and the
        // mouse. It must therefore be read together with the layout and byCharacter.
        int code;
        // byCharacter is true only for the "#(...)" form, where the path's capital F becomes
        // SDLK_f, the code SDL uses for the unshifted key. vector is true for the sticks, which
        // give two axes instead of a single button value.
        bool byCharacter, vector;
    };
    const Case cases[] = {
        {"<Keyboard>/w", DeviceLayout::Keyboard, SDL_SCANCODE_W, false, false},
        {"<Keyboard>/a", DeviceLayout::Keyboard, SDL_SCANCODE_A, false, false},
        {"<Keyboard>/z", DeviceLayout::Keyboard, SDL_SCANCODE_Z, false, false},
        {"<Keyboard>/space", DeviceLayout::Keyboard, SDL_SCANCODE_SPACE, false, false},
        {"<Keyboard>/upArrow", DeviceLayout::Keyboard, SDL_SCANCODE_UP, false, false},
        {"<Keyboard>/downArrow", DeviceLayout::Keyboard, SDL_SCANCODE_DOWN, false, false},
        {"<Keyboard>/leftArrow", DeviceLayout::Keyboard, SDL_SCANCODE_LEFT, false, false},
        {"<Keyboard>/rightArrow", DeviceLayout::Keyboard, SDL_SCANCODE_RIGHT, false, false},
        {"<Keyboard>/#(F)", DeviceLayout::Keyboard, SDLK_f, true, false},
        {"<Gamepad>/leftStick", DeviceLayout::Gamepad, static_cast<int>(GamepadControl::LeftStick), false, true},
        {"<Gamepad>/rightStick", DeviceLayout::Gamepad, static_cast<int>(GamepadControl::RightStick), false, true},
        {"<Gamepad>/buttonEast", DeviceLayout::Gamepad, static_cast<int>(GamepadControl::ButtonEast), false, false},
        {"<Mouse>/leftButton", DeviceLayout::Mouse, static_cast<int>(MouseControl::LeftButton), false, false},
    };
    for (const auto& c : cases) {
        ControlRef ref = ParseControlPath(c.path);
        EXPECT_EQ(ref.layout, c.layout) << c.path;
        EXPECT_EQ(ref.code, c.code) << c.path;
        EXPECT_EQ(ref.byDisplayedCharacter, c.byCharacter) << c.path;
        EXPECT_EQ(ref.givesVector, c.vector) << c.path;
    }
    // In turn these are empty, lack a device, lack a control in two ways, lack the brackets, use a
    // capital where "w" is the accepted name, and give no character to display. The parser knows
    // nothing of files or lines, so it throws a plain invalid_argument.
    for (const char* bad : {"", "w", "<Keyboard>", "<Keyboard>/", "Keyboard/w", "<Keyboard>/W", "<Keyboard>/#()"})
        EXPECT_THROW(ParseControlPath(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace ta
