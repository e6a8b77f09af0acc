/*
 * Builds the scoreboard panel: a card with a title, column headings, a list and a close button,
 * together with the row template that its handler is given. Headings and row cells take their
 * places from one set of columns, and both lie in a strip 40 narrower than the card, so a changed
 * column moves both together. The template is registered on first use and found by name
 * afterwards.
 */
#include "engine/core/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/Scripts/UI/Runtime/RuntimeMenu.h"
#include "game/Scripts/UI/Runtime/ScoreboardHandler.h"
#include "game/Scripts/UI/Runtime/ScoreboardInstance.h"
#include "game/scenes/GameSceneHud.h"

namespace {

using ta::RectDef;
using ta::TextAlign;

constexpr const char* kRowTemplate = "ScoreboardInstance";
constexpr float kCardWidth = 820;
constexpr float kRowHeight = 52;
constexpr ta::Color kRow{1, 1, 1, 0.08f};
constexpr ta::Color kHeader{0.72f, 0.75f, 0.80f, 1};

// Columns, as (centre x from the row's left edge, width): swatch, name, kills, deaths, ratio.
struct Column {
    float x, width;
};
constexpr Column kSwatch{34, 28};
constexpr Column kName{250, 360};
constexpr Column kKills{500, 110};
constexpr Column kDeaths{610, 110};
constexpr Column kRatio{720, 110};

// Anchors a cell to the row's left edge at half its height, so a column's x is measured from that
// edge. Kills, at 500 and 110 wide, covers 445 to 555, where deaths begins; the ratio ends at 775
// of the row's 780.
RectDef Cell(Column c, float height) {
    return {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .anchoredPosition = {c.x, 0}, .sizeDelta = {c.width, height}};
}

ta::Text& CellText(ta::Transform& row, const char* name, Column c, int size, TextAlign align, ta::Color color) {
    return ta::ui::CreateText(row, name, "", Cell(c, kRowHeight), size, align, color);
}

// The texts are made empty and the row component is pointed at each of them, so filling a row
// needs no lookup by name.
void BuildRow(ta::GameObject& root) {
    root.AddComponent<ta::RectTransform>(RectDef::At({0.5f, 1}, {0, 0}, {kCardWidth - 40, kRowHeight}));
    root.AddComponent<ta::Image>().color = kRow;  // the base image, highlighted on the local player's row
    auto& row = root.AddComponent<ScoreboardInstance>();
    ta::Transform& t = root.transform();
    row.img = &ta::ui::CreatePanel(t, "Swatch", ta::Color::white(), Cell(kSwatch, 28));
    row.playerNameText = &CellText(t, "Name", kName, 26, TextAlign::MiddleLeft, ta::Color::white());
    row.killsText = &CellText(t, "Kills", kKills, 26, TextAlign::MiddleCenter, ta::Color::white());
    row.deathsText = &CellText(t, "Deaths", kDeaths, 26, TextAlign::MiddleCenter, ta::Color::white());
    row.kdText = &CellText(t, "KD", kRatio, 26, TextAlign::MiddleCenter, ta::Color::white());
}

const ta::Prefab& RowTemplate(ta::App& app) {
    // Asking first keeps a second build of the scene from registering the same name again.
    if (const ta::Prefab* known = app.FindPrefab(kRowTemplate)) return *known;
    return app.RegisterPrefab(kRowTemplate, BuildRow);
}

void Header(ta::Transform& card) {
    ta::Transform& header =
        ta::ui::CreatePanel(card, "Header", ta::Color::clear(), RectDef::At({0.5f, 1}, {0, -84}, {kCardWidth - 40, 36}))
            .transform();
    header.gameObject().GetComponent<ta::Image>()->raycastTarget = false;
    const auto label = [&](const char* name, const char* text, Column c, TextAlign align) {
        ta::ui::CreateText(header, name, text, Cell(c, 36), 20, align, kHeader);
    };
    label("Player", "PLAYER", kName, TextAlign::MiddleLeft);
    label("Kills", "KILLS", kKills, TextAlign::MiddleCenter);
    label("Deaths", "DEATHS", kDeaths, TextAlign::MiddleCenter);
    label("KD", "K/D", kRatio, TextAlign::MiddleCenter);
}

}  // namespace

namespace game_hud {

ta::Transform& BuildScoreboard(ta::Transform& canvas, RuntimeMenu& menu) {
    ta::App& app = canvas.gameObject().app();
    ta::Transform& card = ShadedCard(canvas, "Scoreboard", kCardWidth, 560);
    ta::ui::CreateText(card, "Title", "SCOREBOARD", RectDef::At({0.5f, 1}, {0, -22}, {500, 52}), 36);
    Header(card);

    ta::GameObject& list = app.CreateGameObject("ScoreboardList", &card);
    // Stretched over the card and hung from its top: 820 - 40 gives 780, the row's width, and 560
    // - 144 gives 416, which leaves 124 above and 20 below. Seven rows of 52 with gaps of 6 take
    // 400, so an eighth would run past the end.
    list.AddComponent<ta::RectTransform>(
        RectDef{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .anchoredPosition = {0, -124},
                .sizeDelta = {-40, -144}});
    auto& layout = list.AddComponent<ta::VerticalLayoutGroup>();
    layout.spacing = 6;

    ta::Button& close = ta::ui::CreateButton(card, "CloseBtn", "", RectDef::At({1, 1}, {-12, -12}, {64, 64}));
    auto* icon = close.gameObject().GetComponent<ta::Image>();
    icon->sprite = "ui/icon_close.png";
    icon->sliceBorder = 0;
    Bind(close, menu, &RuntimeMenu::ScoreboardCloseBtn);

    // The card's parent is the shade. The handler goes there, so that hiding its object takes the
    // shade away with the card.
    ta::GameObject& panel = card.parent()->gameObject();
    auto& handler = panel.AddComponent<ScoreboardHandler>();
    handler.scoreboardList = &list;
    handler.ScoreboardInstancePrefab = &RowTemplate(app);
    return panel.transform();
}

}  // namespace game_hud
