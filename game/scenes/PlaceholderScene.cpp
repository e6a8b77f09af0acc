/*
 * Builds a minimal scene in which just the displayed name varies. Children of the canvas are drawn
 * in the order of their creation, so the name lies under the panel.
 */
#include "game/scenes/PlaceholderScene.h"

#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/scenes/NoInternetHandover.h"
#include "game/scenes/Scenes.h"

namespace {
constexpr ta::Color kNoInternetBackground{0.35f, 0.05f, 0.05f, 0.92f};
}  // namespace

void BuildPlaceholderScene(ta::App& app, const std::string& sceneName) {
    app.CreateGameObject("Main Camera").AddComponent<ta::Camera>();

    ta::Canvas& canvas = ta::ui::CreateCanvas(app, "Canvas");
    ta::ui::CreateText(canvas.transform(), "SceneName", sceneName, ta::RectDef::Fill(), 72);

    ta::Image& panel = ta::ui::CreatePanel(canvas.transform(), "NoInternetPanel", kNoInternetBackground);
    ta::ui::CreateText(panel.transform(), "Message", "NO INTERNET CONNECTION", ta::RectDef::Fill(), 48);
    panel.gameObject().SetActive(false);
    // The component sits on the canvas because the panel is inactive, and a component there would
    // not start until the panel was first shown, which needs the handover.
    canvas.gameObject().AddComponent<NoInternetHandover>().noInternetPanel = &panel.gameObject();
    AddFrameRateOverlay(app, canvas.transform());  // last: drawn over the panel
}
