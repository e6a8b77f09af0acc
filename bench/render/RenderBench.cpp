// Render cost of one frame in SDL's software renderer (the offscreen screen, 1280 x 720): a match's
// worth of sprites and a HUD's worth of draw-list elements. Prints the median frame time of each
// scene and its ratio to an empty frame measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace ta;

struct SceneDef {
    const char* name;
    int sprites;
    int uiElements;      // half panels and rects, half texts
    bool changingTexts;  // every text new each frame: no text texture is reused
    float uprightShare;  // sprites that are not turned (barriers, pickups)
};

struct Hud {
    App* app = nullptr;
    int elements = 0;
    bool changing = false;
    std::vector<std::string> labels;

    void Fill(DrawList& list) const {
        for (int i = 0; i < elements; ++i) {
            float x = 20.0f + (i % 10) * 124;
            float y = 20.0f + (i / 10) * 68;
            if (i % 2 == 0) {
                DrawCommand c{.kind = DrawCommand::Kind::Image, .rect = {x, y, 116, 60}, .color = Color(1, 1, 1, 0.9f)};
                if (i % 4 == 0) {
                    c.image = "ui/panel.png";
                    c.sliceBorder = 20;
                }
                list.Add(std::move(c));
                continue;
            }
            std::string text = labels[i / 2];
            if (changing) text.append(" ").append(std::to_string(app->time.frameCount));
            list.Add({.kind = DrawCommand::Kind::Text, .rect = {x, y, 116, 60}, .color = Color(1, 1, 0.8f),
                      .text = std::move(text), .fontSize = 16, .align = TextAlign::MiddleCenter});
        }
    }
};

// Sprites spread over the visible world (orthographic size 10: 35.5 x 20 units), turned and tinted
// like tanks, turrets, shells, smoke and barriers, a fifth of them translucent.
std::unique_ptr<App> Build(const SceneDef& def, Hud& hud) {
    AppConfig cfg;
    cfg.seed = 7;
    cfg.logToStderr = false;
    auto app = std::make_unique<App>(cfg);
    auto& screen = app->Get<RenderSystem>();
    if (!screen.Open({.mode = RenderMode::Headless, .width = 1280, .height = 720})) return nullptr;
    app->CreateGameObject("Main Camera").AddComponent<Camera>().orthographicSize = 10;

    const char* files[] = {"sprites/tank_hull.png",    "sprites/tank_turret.png", "sprites/shell.png",
                           "sprites/smoke_small.png",  "sprites/smoke_big.png",   "sprites/barrier_crate.png",
                           "sprites/barrier_wall.png", "sprites/pickup_health.png"};
    std::vector<std::shared_ptr<const Sprite>> kinds;
    for (const char* f : files) kinds.push_back(LoadSprite(*app, f));
    for (int i = 0; i < def.sprites; ++i) {
        auto& go = app->CreateGameObject("S");
        go.transform().SetPosition({app->random.Range(-17.0f, 17.0f), app->random.Range(-9.5f, 9.5f)});
        if (app->random.Value() >= def.uprightShare) go.transform().SetEulerAngles({0, 0, app->random.Range(0.0f, 360.0f)});
        auto& r = go.AddComponent<SpriteRenderer>();
        r.sprite = kinds[i % kinds.size()];
        r.color = Color(app->random.Range(0.3f, 1.0f), app->random.Range(0.3f, 1.0f), app->random.Range(0.3f, 1.0f),
                        i % 5 == 0 ? 0.6f : 1.0f);
        r.sortingOrder = i % 4;
    }

    hud.app = app.get();
    hud.elements = def.uiElements;
    hud.changing = def.changingTexts;
    for (int i = 0; i < def.uiElements / 2; ++i) {
        std::string label = "Player ";
        label.append(std::to_string(i)).append("  K 3  D 1");
        hud.labels.push_back(std::move(label));
    }
    screen.beforeDraw.Connect([&hud, &screen] { hud.Fill(screen.drawList()); });
    app->Step(1.0 / 60);  // loads the pictures and renders the texts once
    return app;
}

double MedianFrameMs(const SceneDef& def) {
    Hud hud;
    auto app = Build(def, hud);
    if (!app) return -1;
    using clock = std::chrono::steady_clock;
    std::vector<double> ms;
    auto until = clock::now() + std::chrono::milliseconds(1500);
    while (ms.size() < 30 || (clock::now() < until && ms.size() < 2000)) {
        auto t0 = clock::now();
        app->Step(1.0 / 60);
        ms.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

}  // namespace

int main() {
    const SceneDef scenes[] = {
        {"empty frame (baseline)", 0, 0, false, 0},
        {"500 sprites, all turned", 500, 0, false, 0},
        {"500 sprites, a third upright", 500, 0, false, 1.0f / 3},
        {"100 UI elements (50 rects/panels, 50 texts)", 0, 100, false, 0},
        {"500 sprites + 100 UI elements", 500, 100, false, 1.0f / 3},
        {"500 sprites + 100 UI elements, texts new every frame", 500, 100, true, 1.0f / 3},
    };
    std::printf("render frame, software renderer, 1280x720 offscreen; median ms per frame (ratio to baseline)\n");
    double base = 0;
    for (const auto& s : scenes) {
        double ms = MedianFrameMs(s);
        if (ms < 0) {
            std::printf("%-55s cannot open the offscreen screen\n", s.name);
            return 1;
        }
        if (base == 0) base = ms;
        std::printf("%-55s %8.3f ms  (x%.1f)\n", s.name, ms, ms / base);
    }
    return 0;
}
