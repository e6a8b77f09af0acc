/*
 * Builds the in-match menu layer: join code, ping symbol, corner buttons, death panel, scoreboard,
 * quit question and no-internet panel. The RuntimeMenu component comes first, because the buttons
 * bind to its methods and the finished elements are stored in its fields. All of it shares one
 * canvas, where later elements cover earlier ones, so the order of the calls is also the stacking
 * order.
 */
#include "game/scenes/GameSceneHud.h"

#include <string>

#include "engine/core/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/Scripts/UI/Runtime/PingerScript.h"
#include "game/Scripts/UI/Runtime/RespawnMenu.h"
#include "game/Scripts/UI/Runtime/RuntimeMenu.h"
#include "net/objects/NetworkObject.h"

namespace {

using ta::RectDef;
using ta::TextAlign;

// Over the match's own screen elements, under the overlay that lives across scenes.
constexpr int kHudSortingOrder = 10;
constexpr ta::Color kShade{0, 0, 0, 0.55f};
constexpr ta::Color kCard{0.09f, 0.10f, 0.13f, 0.96f};
constexpr ta::Color kPlate{0.05f, 0.06f, 0.08f, 0.72f};
constexpr ta::Color kDim{0.72f, 0.75f, 0.80f, 1};
constexpr ta::Color kNoInternet{0.35f, 0.05f, 0.05f, 0.92f};
constexpr float kIcon = 64;  // big enough for a thumb

ta::Button& IconButton(ta::Transform& parent, const char* name, const char* sprite, ta::Vector2 position) {
    ta::Button& button = ta::ui::CreateButton(parent, name, "", RectDef::At({1, 1}, position, {kIcon, kIcon}));
    auto* image = button.gameObject().GetComponent<ta::Image>();
    image->sprite = sprite;
    // The icon is drawn as one whole picture, without the stretched borders of a button plate.
    image->sliceBorder = 0;
    return button;
}

// Returns the code's text, empty for now, for the menu to fill in. The plate's 70 units are used
// up exactly: 4 of margin, 22 for the label, 40 for the code and 4 of margin.
ta::Text& JoinCode(ta::Transform& canvas) {
    ta::Image& plate = ta::ui::CreatePanel(canvas, "JoinCode", kPlate, RectDef::At({0.5f, 1}, {0, -12}, {280, 70}));
    plate.raycastTarget = false;
    ta::ui::CreateText(plate.transform(), "Label", "JOIN CODE",
                       {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .anchoredPosition = {0, -4},
                        .sizeDelta = {0, 22}},
                       16, TextAlign::MiddleCenter, kDim);
    return ta::ui::CreateText(plate.transform(), "Code", "",
                              {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0},
                               .anchoredPosition = {0, 4}, .sizeDelta = {0, 40}},
                              32);
}

void PingIndicator(ta::App& app, ta::Transform& canvas) {
    ta::GameObject& go = app.CreateGameObject("PingIndicator", &canvas);
    // Third in the row from the right edge. Menu, scoreboard and ping start 16, 96 and 176 units
    // in; with icons 64 wide that leaves 16 between neighbours.
    go.AddComponent<ta::RectTransform>(RectDef::At({1, 1}, {-176, -16}, {kIcon, kIcon}));
    go.AddComponent<ta::net::NetworkObject>();
    auto& pinger = go.AddComponent<PingerScript>();
    // The four symbols lie on top of each other in the same rectangle, and their order in
    // pingSprites follows the number in the picture's name. Adding them in another order would
    // change which picture an index stands for.
    for (int i = 0; i < 4; ++i) {
        const std::string index = std::to_string(i);
        ta::Image& symbol = ta::ui::CreateImage(go.transform(), "Signal" + index, "ui/signal_" + index + ".png",
                                                RectDef::Fill());
        symbol.raycastTarget = false;
        pinger.pingSprites.emplace_back(&symbol.gameObject());
    }
}

void QuitConfirmation(ta::Transform& canvas, RuntimeMenu& menu) {
    ta::Transform& card = game_hud::ShadedCard(canvas, "QuitConfirm", 560, 260);
    ta::ui::CreateText(card, "Question", "LEAVE THE MATCH?", RectDef::At({0.5f, 1}, {0, -40}, {520, 60}), 36);
    // Centres at -130 and 130 with a width of 220 put the buttons at -240 to -20 and 20 to 240, a
    // gap of 40 inside the card of 560.
    game_hud::Bind(ta::ui::CreateButton(card, "Yes", "YES", RectDef::At({0.5f, 0}, {-130, 40}, {220, 80})), menu,
                   &RuntimeMenu::ConfrimQuit);
    game_hud::Bind(ta::ui::CreateButton(card, "No", "NO", RectDef::At({0.5f, 0}, {130, 40}, {220, 80})), menu,
                   &RuntimeMenu::CancelQuit);
    // The menu holds the shade, the card's parent, so that hiding it takes the dimmed background
    // away along with the card.
    menu.quitConfirmUI = &card.parent()->gameObject();
    menu.quitConfirmUI->SetActive(false);
}

// One row of the death panel: a dim label on the left half, and on the right the value, which is
// returned so that it can be updated. Rows are 44 high and placed 50 apart, so the third ends 254
// below the card's top, clear of the respawn button that begins at 300.
ta::Text& StatLine(ta::Transform& card, const char* name, const char* label, float y) {
    ta::ui::CreateText(card, (std::string(name) + "Label").c_str(), label, RectDef::At({0.5f, 1}, {-110, y}, {200, 44}),
                       28, TextAlign::MiddleLeft, kDim);
    return ta::ui::CreateText(card, name, "0", RectDef::At({0.5f, 1}, {110, y}, {200, 44}), 32,
                              TextAlign::MiddleRight);
}

void DeathPanel(ta::Transform& canvas, RuntimeMenu& menu) {
    ta::Transform& card = game_hud::ShadedCard(canvas, "DeathPanel", 560, 420);
    ta::ui::CreateText(card, "Title", "YOU WERE DESTROYED", RectDef::At({0.5f, 1}, {0, -28}, {520, 56}), 36,
                       TextAlign::MiddleCenter, ta::Color{1, 0.42f, 0.36f, 1});
    // The component goes on the shade, the root of the whole panel, and not on the card. It holds
    // the three value texts, while the respawn button calls RuntimeMenu.
    auto& panel = card.parent()->gameObject().AddComponent<RespawnMenu>();
    panel.kills = &StatLine(card, "Kills", "KILLS", -110);
    panel.deaths = &StatLine(card, "Deaths", "DEATHS", -160);
    panel.kd = &StatLine(card, "KD", "K/D", -210);
    game_hud::Bind(ta::ui::CreateButton(card, "RespawnBtn", "RESPAWN", RectDef::At({0.5f, 0}, {0, 36}, {300, 84})),
                   menu, &RuntimeMenu::RespawnBtn);
}

ta::GameObject& NoInternetPanel(ta::Transform& canvas) {
    ta::Image& panel = ta::ui::CreatePanel(canvas, "NoInternetPanel", kNoInternet);
    ta::ui::CreateText(panel.transform(), "Message", "NO INTERNET CONNECTION", RectDef::Fill(), 48);
    // Starts hidden; InternetChecker switches the current scene's panel on while its probes fail.
    panel.gameObject().SetActive(false);
    return panel.gameObject();
}

}  // namespace

namespace game_hud {

// A dimming layer over the whole parent with a centred card on it. The card is returned because
// the content goes there; callers that need to show, hide or extend the whole thing take its
// parent, so the card must stay a direct child of the shade.
ta::Transform& ShadedCard(ta::Transform& parent, const char* name, float width, float height) {
    ta::Image& shade = ta::ui::CreatePanel(parent, name, kShade);
    ta::Image& card = ta::ui::CreateImage(shade.transform(), "Card", "ui/panel.png", RectDef::At({0.5f, 0.5f}, {0, 0}, {width, height}));
    card.sliceBorder = 20;
    card.color = kCard;
    return card.transform();
}

// Gives a button the click sound as well as its action. Both listeners name the menu as their
// owner, so the menu must exist before any button is bound.
void Bind(ta::Button& button, RuntimeMenu& menu, void (RuntimeMenu::*handler)()) {
    button.onClick.AddListener(&menu, &RuntimeMenu::ClickSound);
    button.onClick.AddListener(&menu, handler);
}

}  // namespace game_hud

void BuildGameSceneHud(ta::App& app) {
    ta::GameObject& menuObject = app.CreateGameObject("RuntimeMenu");
    menuObject.AddComponent<ta::net::NetworkObject>();
    auto& menu = menuObject.AddComponent<RuntimeMenu>();

    // Order 10 keeps this canvas below the ads canvas at 50 and the global overlay at 100.
    ta::Canvas& canvas = ta::ui::CreateCanvas(app, "RuntimeCanvas", kHudSortingOrder);
    ta::Transform& root = canvas.transform();
    menu.codeText = &JoinCode(root);
    PingIndicator(app, root);
    ta::Button& scoreBoardBtn = IconButton(root, "ScoreBoardBtn", "ui/icon_scoreboard.png", {-96, -16});
    game_hud::Bind(scoreBoardBtn, menu, &RuntimeMenu::ScoreboardOpenBtn);
    menu.scoreBoardBtn = &scoreBoardBtn.gameObject();
    ta::Button& menuBtn = IconButton(root, "MenuBtn", "ui/icon_menu.png", {-16, -16});
    game_hud::Bind(menuBtn, menu, &RuntimeMenu::MenuBtn);
    menu.menuBtn = &menuBtn.gameObject();

    // The scoreboard opens over the death panel, so it can be closed while the tank is a wreck.
    DeathPanel(root, menu);
    menu.scoreboard = &game_hud::BuildScoreboard(root, menu).gameObject();
    // Created after the scoreboard, so that the question is not covered by it.
    QuitConfirmation(root, menu);
    // Last, so that a lost connection covers everything else on this canvas.
    menu.noInternetPanel = &NoInternetPanel(root);
}
