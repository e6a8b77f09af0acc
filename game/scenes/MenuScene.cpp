/*
 * Builds the menu scene in code: the network manager object first, then the camera, the canvas and
 * the panels. MenuUI is added to the canvas before its parts, and the parts that need it bind
 * their buttons to its methods and store in its fields the objects it works with. Panels and
 * button groups are built complete and then switched off, so which of them shows is decided later,
 * at run time. The helpers in menu_scene are shared with the builders of the larger panels.
 */
#include "game/scenes/MenuScene.h"

#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/Scripts/UI/MainMenu/MenuUI.h"
#include "game/scenes/AdsSceneData.h"
#include "game/scenes/MenuSceneParts.h"
#include "game/scenes/Scenes.h"

namespace menu_scene {

// The sound is added ahead of the handler, so a click is heard first and then acted on. Both
// listeners point at `menu`, which therefore has to live as long as the button.
ta::Button& MenuButton(ta::Transform& parent, std::string name, std::string label, const ta::RectDef& rect,
                       MenuUI& menu, void (MenuUI::*handler)()) {
    ta::Button& button = ta::ui::CreateButton(parent, std::move(name), std::move(label), rect);
    button.onClick.AddListener(&menu, &MenuUI::ClickSound);
    button.onClick.AddListener(&menu, handler);
    return button;
}

// A container with a rectangle and no image: it draws nothing itself and lets its children be
// placed and switched on or off together.
ta::GameObject& Group(ta::Transform& parent, std::string name, const ta::RectDef& rect) {
    ta::GameObject& go = parent.gameObject().app().CreateGameObject(std::move(name), &parent);
    go.AddComponent<ta::RectTransform>(rect);
    return go;
}

// The title stretches with the panel and stays 20 short of each side, so a panel 640 wide gets a
// title of 600. It takes up the strip from 18 to 68 below the top edge, which the panel's other
// content has to leave free.
ta::Image& TitledPanel(ta::Transform& parent, std::string name, std::string title, const ta::RectDef& rect) {
    ta::Image& panel = ta::ui::CreateImage(parent, std::move(name), "ui/panel.png", rect);
    panel.sliceBorder = 16;
    panel.color = kPanelColor;
    ta::ui::CreateText(panel.transform(), "Title", std::move(title),
                       {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .anchoredPosition = {0, -18},
                        .sizeDelta = {-40, 50}},
                       36, ta::TextAlign::MiddleCenter, kAccent);
    return panel;
}

ta::Text& Label(ta::Transform& parent, std::string name, std::string text, const ta::RectDef& rect, int size) {
    return ta::ui::CreateText(parent, std::move(name), std::move(text), rect, size, ta::TextAlign::MiddleLeft, kSoftText);
}

}  // namespace menu_scene

namespace {

using menu_scene::Group;
using menu_scene::MenuButton;

constexpr ta::Color kBackground{0.07f, 0.10f, 0.09f, 1};
constexpr ta::Color kNoInternetBackground{0.35f, 0.05f, 0.05f, 0.92f};
// The name field: centred for typing, up under the title once the name is set.
constexpr ta::Vector2 kNameEditing{0, -290};
constexpr ta::Vector2 kNameShown{0, -150};

// Measures from the middle of the parent's top edge. Going down is negative, so -220 lies 220
// below the top.
ta::RectDef FromTop(float y, ta::Vector2 size, float x = 0) {
    return ta::RectDef::At({0.5f, 1}, {x, y}, size);
}

// Neither picture takes the pointer, as they fill the canvas and are there only to be looked at.
// The shade is the background colour at 0.55, which darkens the ground and lets it show through.
void AddBackdrop(ta::Transform& canvas) {
    ta::Image& ground = ta::ui::CreateImage(canvas, "Background", "sprites/ground.png", ta::RectDef::Fill());
    ground.color = {0.32f, 0.36f, 0.33f, 1};
    ground.raycastTarget = false;
    ta::Image& shade = ta::ui::CreatePanel(canvas, "Shade", {kBackground.r, kBackground.g, kBackground.b, 0.55f});
    shade.raycastTarget = false;
    ta::ui::CreateText(canvas, "Title", "TANK ARENA", FromTop(-28, {900, 96}), 76, ta::TextAlign::MiddleCenter,
                       menu_scene::kAccent);
}

// The gap between the prompt at -220 and the button at -390 is for the name field. That field lies
// at -290 as a child of the canvas and not of this group, because the panel for changing the name
// uses it too.
void AddLogin(ta::Transform& canvas, MenuUI& menu) {
    ta::GameObject& login = Group(canvas, "LoginPanel");
    ta::ui::CreateText(login.transform(), "Prompt", "Enter your name", FromTop(-220, {700, 50}), 34,
                       ta::TextAlign::MiddleCenter, menu_scene::kSoftText);
    MenuButton(login.transform(), "LoginBtn", "PLAY", FromTop(-390, {320, 72}), menu, &MenuUI::Login);
    login.SetActive(false);
    menu.loginPanel = &login;
}

void AddMenuButtons(ta::Transform& canvas, MenuUI& menu) {
    ta::GameObject& buttons = Group(canvas, "MenuBtns", FromTop(-230, {380, 360}));
    struct Entry {
        const char* name;
        const char* label;
        void (MenuUI::*handler)();
    };
    // The table's order is the order on screen, from the top down. Each button is 68 high and the
    // next starts 88 further down, which leaves gaps of 20; four take 3 * 88 + 68 = 332 of the
    // group's 360, so a fifth needs a taller group.
    const Entry entries[] = {{"HostBtn", "HOST GAME", &MenuUI::Host},
                             {"JoinBtn", "JOIN GAME", &MenuUI::Connect},
                             {"TutorialBtn", "HOW TO PLAY", &MenuUI::ShowTutorial},
                             {"QuitBtn", "QUIT", &MenuUI::Quit}};
    float y = 0;
    for (const Entry& e : entries) {
        MenuButton(buttons.transform(), e.name, e.label, ta::RectDef::At({0.5f, 1}, {0, y}, {360, 68}), menu, e.handler);
        y -= 88;
    }
    buttons.SetActive(false);
    menu.menuBtns = &buttons;

    // Beside the name: changing it, and the tank colours (which stay while the menu buttons hide).
    ta::GameObject& tools = Group(canvas, "ChangeUsrnmBtn", FromTop(kNameShown.y, {1280, 60}));
    MenuButton(tools.transform(), "ChangeNameBtn", "CHANGE NAME", ta::RectDef::At({0.5f, 0.5f}, {370, 0}, {240, 56}),
               menu, &MenuUI::ResetUsername);
    MenuButton(tools.transform(), "TankColorBtn", "TANK COLOUR", ta::RectDef::At({0.5f, 0.5f}, {-370, 0}, {240, 56}),
               menu, &MenuUI::TankColorBtn);
    tools.SetActive(false);
    menu.changeUsrnmBtn = &tools;
}

void AddNameField(ta::Transform& canvas, MenuUI& menu) {
    ta::InputField& field = ta::ui::CreateInputField(canvas, "Username", "Your name", FromTop(kNameEditing.y, {460, 66}));
    field.textComponent->fontSize = 30;
    field.textComponent->alignment = ta::TextAlign::MiddleCenter;
    // The two triggers are each other's reverse: one moves the field up and shrinks it, the other
    // brings back the place and scale it was built with. A change to one end has to be made in
    // both, or the field will not return to where it started.
    auto& animator = field.gameObject().AddComponent<ta::Animator>();
    animator.AddTrigger("SetUsername", {{.property = ta::TweenProperty::Position, .to = kNameShown, .duration = 0.35f},
                                        {.property = ta::TweenProperty::Scale, .to = {0.85f, 0.85f}, .duration = 0.35f}});
    animator.AddTrigger("ResetUsername", {{.property = ta::TweenProperty::Position, .to = kNameEditing, .duration = 0.35f},
                                          {.property = ta::TweenProperty::Scale, .to = {1, 1}, .duration = 0.35f}});
    menu.username = &field;
}

void AddBackButton(ta::Transform& canvas, MenuUI& menu) {
    // The spaces before the label make room for the icon at the button's left end. The icon
    // ignores the pointer, so that a press on it reaches the button.
    ta::Button& back = MenuButton(canvas, "BackToMenuBtn", "   BACK", ta::RectDef::At({0, 1}, {24, -24}, {190, 60}), menu,
                                  &MenuUI::BackToMenu);
    ta::ui::CreateImage(back.transform(), "Icon", "ui/icon_back.png", ta::RectDef::At({0, 0.5f}, {14, 0}, {36, 36}))
        .raycastTarget = false;
    back.gameObject().SetActive(false);
    menu.backToMenuBtn = &back.gameObject();
}

// Covers the whole canvas and is almost opaque. It is added after the other panels, so it lies
// over whichever of them is open when the connection goes.
void AddNoInternetPanel(ta::Transform& canvas, MenuUI& menu) {
    ta::Image& panel = ta::ui::CreatePanel(canvas, "NoInternetPanel", kNoInternetBackground);
    ta::ui::CreateText(panel.transform(), "Message", "NO INTERNET CONNECTION", FromTop(-300, {1000, 60}), 48);
    ta::ui::CreateText(panel.transform(), "Hint", "The menu comes back as soon as the connection does.",
                       FromTop(-370, {1000, 40}), 26);
    panel.gameObject().SetActive(false);
    menu.noInternetPanel = &panel.gameObject();
}

}  // namespace

void BuildMenuScene(ta::App& app) {
    EnsureNetworkManager(app);
    BuildMenuInterface(app);
}

// The order below is the draw order: later parts lie over earlier ones.
void BuildMenuInterface(ta::App& app) {
    app.CreateGameObject("Main Camera").AddComponent<ta::Camera>();

    ta::Canvas& canvas = ta::ui::CreateCanvas(app, "Canvas");
    ta::Transform& ui = canvas.transform();
    // Its fields are filled in by the parts below, so they hold nothing useful until those have
    // run.
    auto& menu = canvas.gameObject().AddComponent<MenuUI>();
    AddBackdrop(ui);
    AddLogin(ui, menu);
    AddMenuButtons(ui, menu);
    menu_scene::BuildNamePanels(ui, menu);
    // After the login and naming panels, so that the field lies over them while a name is typed,
    // and before the host and join panels, which are drawn over it.
    AddNameField(ui, menu);
    menu_scene::BuildTankColourPanel(ui, menu);
    menu_scene::BuildHostPanel(ui, menu);
    menu_scene::BuildJoinPanel(ui, menu);
    AddBackButton(ui, menu);
    menu_scene::BuildQuitConfirmation(ui, menu);
    menu_scene::BuildTutorial(ui, menu);
    AddNoInternetPanel(ui, menu);
    AddFrameRateOverlay(app, ui);  // last: drawn over the panels
    AddMenuAds(app);
}
