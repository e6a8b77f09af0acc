/*
 * Builds one clickable row of the server list as a prefab, registered with the app on the first
 * request and looked up by name after that. The row's script, ServerInstanceBtn, gets pointers to
 * the texts that vary from server to server, so these can be filled in later without searching the
 * row's children.
 */
#include "engine/core/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/Scripts/UI/MainMenu/ServerInstanceBtn.h"
#include "game/scenes/MenuScene.h"

namespace {
constexpr const char* kRowTemplate = "ServerInstanceBtn";
constexpr float kRowHeight = 64;
constexpr ta::Color kRowText{0.12f, 0.12f, 0.12f, 1};

ta::Text& RowText(ta::Transform& row, const char* name, const ta::RectDef& rect, ta::TextAlign align) {
    return ta::ui::CreateText(row, name, "", rect, 28, align, kRowText);
}

void BuildRow(ta::GameObject& root) {
    root.AddComponent<ta::RectTransform>(ta::RectDef{.sizeDelta = {0, kRowHeight}});
    auto& image = root.AddComponent<ta::Image>();
    image.sprite = "ui/button.png";
    image.sliceBorder = 16;
    root.AddComponent<ta::Button>().targetGraphic = &image;
    auto& row = root.AddComponent<ServerInstanceBtn>();
    ta::Transform& t = root.transform();
    // The code on the left, "players / capacity" on the right.
    row.serverCode = &RowText(t, "ServerCode", {.anchorMin = {0, 0}, .anchorMax = {0.6f, 1}, .anchoredPosition = {12, 0},
                                                 .sizeDelta = {-24, 0}},
                              ta::TextAlign::MiddleLeft);
    // The three boxes on the right sit edge to edge when measured at their right edges: -150 + 40
    // = -110 places the slash, and -110 + 90 = -20 the maximum. Changing one width means moving
    // its neighbours.
    row.currentPlayers = &RowText(t, "CurrentPlayers", ta::RectDef::At({1, 0.5f}, {-150, 0}, {70, kRowHeight}),
                                  ta::TextAlign::MiddleRight);
    RowText(t, "Of", ta::RectDef::At({1, 0.5f}, {-110, 0}, {40, kRowHeight}), ta::TextAlign::MiddleCenter).text = "/";
    row.maxPlayers = &RowText(t, "MaxPlayers", ta::RectDef::At({1, 0.5f}, {-20, 0}, {90, kRowHeight}),
                              ta::TextAlign::MiddleLeft);
}
}  // namespace

const ta::Prefab& ServerRowTemplate(ta::App& app) {
    if (const ta::Prefab* known = app.FindPrefab(kRowTemplate)) return *known;
    return app.RegisterPrefab(kRowTemplate, BuildRow);
}
