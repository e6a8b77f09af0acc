// The menu's panels: hosting, joining with the server list, changing the name, the tank colours and the
// quit confirmation.
#include "engine/core/App.h"
#include "engine/core/Color.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/Scripts/UI/MainMenu/ListServers.h"
#include "game/Scripts/UI/MainMenu/MenuUI.h"
#include "game/Scripts/UI/MainMenu/ServerListScroll.h"
#include "game/scenes/MenuScene.h"
#include "game/scenes/MenuSceneParts.h"

namespace menu_scene {
namespace {

// Below the name, where the menu buttons are.
ta::RectDef Centre(ta::Vector2 size, float y = -60) {
    // Up is positive, so the default puts a panel 60 below the middle; the quit box passes 0 to
    // sit exactly in it.
    return ta::RectDef::At({0.5f, 0.5f}, {0, y}, size);
}

// Positions count from the panel's centre. In the host panel, 640 wide, x runs from -320 to 320: a
// label at -110 and 340 wide ends at 60, and the field at 170 and 160 wide starts at 90.
ta::RectDef InPanel(ta::Vector2 position, ta::Vector2 size) {
    return ta::RectDef::At({0.5f, 0.5f}, position, size);
}

// An arrow beside the server list: the click sound, then a step of the list.
ta::Button& ScrollButton(ta::Transform& parent, std::string name, std::string label, const ta::RectDef& rect, MenuUI& menu,
                         ServerListScroll& scroll, void (ServerListScroll::*step)()) {
    ta::Button& button = ta::ui::CreateButton(parent, std::move(name), std::move(label), rect);
    button.onClick.AddListener(&menu, &MenuUI::ClickSound);
    button.onClick.AddListener(&scroll, step);
    return button;
}

}  // namespace

// Like the other panels here, this one is built in full, switched off and only then handed to
// MenuUI, so it does not show until something switches it on.
void BuildHostPanel(ta::Transform& canvas, MenuUI& menu) {
    ta::Image& panel = TitledPanel(canvas, "StartHostUI", "HOST A MATCH", Centre({640, 430}));
    ta::Transform& t = panel.transform();
    Label(t, "PlayersLabel", "Players, you included", InPanel({-110, 90}, {340, 60}));
    ta::InputField& players = ta::ui::CreateInputField(t, "MaxPlayersIF", "2", InPanel({170, 90}, {160, 62}));
    players.textComponent->alignment = ta::TextAlign::MiddleCenter;
    players.textComponent->fontSize = 30;
    menu.maxPlayersIF = &players;

    Label(t, "PrivateLabel", "Private: join by code only", InPanel({-110, 0}, {340, 60}));
    ta::Button& toggle = MenuButton(t, "PrivateGameBtn", "PRIVATE", InPanel({170, 0}, {160, 62}), menu,
                                    &MenuUI::privateGameBtn);
    // A child of the toggle, placed beyond its right edge, so it moves with the button without
    // covering the label. It starts hidden, and MenuUI gets the object itself to switch it.
    ta::Image& lock = ta::ui::CreateImage(toggle.transform(), "LockImg", "ui/icon_lock.png",
                                          ta::RectDef::At({1, 0.5f}, {48, 0}, {40, 40}));
    lock.raycastTarget = false;
    lock.gameObject().SetActive(false);
    menu.lockImg = &lock.gameObject();

    MenuButton(t, "StartHostBtn", "START", InPanel({0, -130}, {300, 72}), menu, &MenuUI::StartHost);
    panel.gameObject().SetActive(false);
    menu.startHostUI = &panel.gameObject();
}

// Three strips share the width of 1060, which runs from -530 to 530: the list from -510 to 30, its
// arrows from 46 to 98, and the code's field from 130 to 470. Widening one of them means moving
// its neighbours.
void BuildJoinPanel(ta::Transform& canvas, MenuUI& menu) {
    ta::Image& panel = TitledPanel(canvas, "ConnectClientUI", "JOIN A MATCH", Centre({1060, 500}, -70));
    ta::Transform& t = panel.transform();

    // The server list on the left, with its refresh button.
    Label(t, "ServersLabel", "Servers", InPanel({-330, 165}, {300, 44}), 28);
    ta::Button& refresh = MenuButton(t, "RefreshBtn", "", InPanel({-40, 165}, {64, 56}), menu, &MenuUI::RefreshLobbies);
    // The button has no label, so the icon alone tells what it does; it fills the button up to a
    // margin of 10 and leaves the pointer to it.
    ta::Image& icon = ta::ui::CreateImage(refresh.transform(), "RefreshIcon", "ui/icon_refresh.png", ta::RectDef::Fill(10));
    icon.raycastTarget = false;
    auto& spin = icon.gameObject().AddComponent<ta::Animator>();
    // The start value is given because the icon rests at scale 1: a tween to 1 from there would
    // show nothing. With it, each refresh makes the icon drop to 0.4 and grow back.
    spin.AddTrigger("Refresh", {{.property = ta::TweenProperty::Scale, .from = ta::Vector2{0.4f, 0.4f}, .to = {1, 1},
                                 .duration = 0.4f, .ease = ta::Ease::InOut}});
    menu.refreshBtnImgAnim = &spin;

    ta::Image& list = ta::ui::CreatePanel(t, "ServerList", {0.05f, 0.07f, 0.06f, 0.85f}, InPanel({-240, -18}, {540, 296}));
    list.gameObject().AddComponent<ListServers>();
    // A margin of 8 leaves 280 of the list's 296 in height. Three gaps of 8 between four rows take
    // 24, so each row has 64; a change to the spacing, the margin or the row's height has to keep
    // to this sum, or visibleRows no longer matches what fits.
    ta::GameObject& content = Group(list.transform(), "Content", ta::RectDef::Fill(8));
    auto& rows = content.AddComponent<ta::VerticalLayoutGroup>();
    rows.spacing = 8;
    menu.serverListContent = &content;
    menu.serverInstanceBtn = &ServerRowTemplate(canvas.gameObject().app());
    // Four rows fill the list; the arrows beside it bring the others into view.
    auto& scroll = list.gameObject().AddComponent<ServerListScroll>();
    scroll.content = &content;
    scroll.visibleRows = 4;
    // The arrows are children of the panel and not of the list, so they stay put while the rows
    // move. The scroll component is given both buttons as well as being called by them.
    scroll.upBtn = &ScrollButton(t, "ScrollUpBtn", "\xE2\x96\xB2", InPanel({72, 100}, {52, 60}), menu, scroll,
                                 &ServerListScroll::ScrollUp);
    scroll.downBtn = &ScrollButton(t, "ScrollDownBtn", "\xE2\x96\xBC", InPanel({72, -136}, {52, 60}), menu, scroll,
                                   &ServerListScroll::ScrollDown);

    // Joining by a code on the right.
    Label(t, "CodeLabel", "Have a code?", InPanel({300, 110}, {340, 44}), 28);
    ta::InputField& code = ta::ui::CreateInputField(t, "ClientServerIF", "JOIN CODE", InPanel({300, 30}, {340, 66}));
    code.textComponent->alignment = ta::TextAlign::MiddleCenter;
    code.textComponent->fontSize = 30;
    menu.ClientServerIF = &code;
    // Joins by what is typed in the field above, which is why MenuUI is given the field; it does
    // not depend on the server list.
    MenuButton(t, "JoinCodeBtn", "JOIN", InPanel({300, -70}, {240, 68}), menu, &MenuUI::ConnectServer);

    panel.gameObject().SetActive(false);
    menu.connectClientUI = &panel.gameObject();
}

// The prompt and the buttons lie at the same heights as in the login panel, so that the shared
// name field fits between them here too. SAVE runs the same handler as PLAY, so a change to
// MenuUI::Login affects both the first name and a later one.
void BuildNamePanels(ta::Transform& canvas, MenuUI& menu) {
    ta::GameObject& change = Group(canvas, "ChangeUsrnmUI");
    ta::ui::CreateText(change.transform(), "Prompt", "Choose a new name", ta::RectDef::At({0.5f, 1}, {0, -220}, {700, 50}),
                       34, ta::TextAlign::MiddleCenter, kSoftText);
    MenuButton(change.transform(), "SaveNameBtn", "SAVE", ta::RectDef::At({0.5f, 1}, {-130, -390}, {230, 68}), menu,
               &MenuUI::Login);
    MenuButton(change.transform(), "CancelNameBtn", "CANCEL", ta::RectDef::At({0.5f, 1}, {130, -390}, {230, 68}), menu,
               &MenuUI::BackToMenu);
    change.SetActive(false);
    menu.changeUsrnmUI = &change;
}

// Shows the colours and lets nobody choose: the swatches are plain images without listeners, and
// they ignore the pointer.
void BuildTankColourPanel(ta::Transform& canvas, MenuUI& menu) {
    ta::Image& panel = TitledPanel(canvas, "TankColorUI", "TANK COLOURS", Centre({720, 330}));
    ta::Transform& t = panel.transform();
    ta::ui::CreateText(t, "Hint", "The host hands every tank one of these colours when the match starts.",
                       InPanel({0, 60}, {660, 40}), 22, ta::TextAlign::MiddleCenter, kSoftText);
    // Written with six hex digits or with eight, where the last two are the alpha; every
    // eight-digit entry here ends in ff, which is opaque.
    const char* palette[] = {"#25eedf", "#eea21fff", "#ee3b32ff", "#3548a4",
                             "#ddda27ff", "#e91fdfff", "#e0e0e0ff", "#26ef76"};
    // Eight swatches 80 apart run from -280 to 280 and so stay centred. Each is 64 wide, which
    // leaves gaps of 16; a ninth colour needs a new start value or a smaller step.
    float x = -280;
    for (const char* text : palette) {
        ta::Color colour = ta::Color::white();
        ta::ColorUtility::TryParseHtmlString(text, colour);
        ta::Image& swatch = ta::ui::CreateImage(t, "Swatch", "sprites/tank_hull.png", InPanel({x, -40}, {64, 64}));
        swatch.color = colour;
        swatch.raycastTarget = false;
        x += 80;
    }
    ta::ui::CreateText(t, "Back", "Press TANK COLOUR again to go back.", InPanel({0, -125}, {660, 36}), 20,
                       ta::TextAlign::MiddleCenter, kSoftText);
    panel.gameObject().SetActive(false);
    menu.tankColorUI = &panel.gameObject();
}

void BuildQuitConfirmation(ta::Transform& canvas, MenuUI& menu) {
    // The box is a child of the shade, so switching the shade off takes the whole question away.
    // The shade covers the full canvas and darkens the menu behind the box.
    ta::Image& shade = ta::ui::CreatePanel(canvas, "QuitConfirmUI", {0, 0, 0, 0.6f});
    ta::Image& box = TitledPanel(shade.transform(), "Box", "LEAVE TANK ARENA?", Centre({600, 260}, 0));
    // At 130 to either side and 220 wide, the two buttons leave 40 between them.
    MenuButton(box.transform(), "ConfirmQuitBtn", "QUIT", InPanel({-130, -40}, {220, 68}), menu, &MenuUI::ConfirmQuit);
    MenuButton(box.transform(), "CancelQuitBtn", "STAY", InPanel({130, -40}, {220, 68}), menu, &MenuUI::CancelQuit);
    shade.gameObject().SetActive(false);
    menu.quitConfirmUI = &shade.gameObject();
}

}  // namespace menu_scene
