#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Fonts.h"
#include "engine/render/PlatformEvents.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestApp.h"

namespace ta::test {

inline constexpr double kFrame = 1.0 / 60;

// An App with one canvas on a 1280 x 720 screen (the canvas's reference size, so canvas units are pixels).
class UiTest : public ::testing::Test {
protected:
    std::unique_ptr<App> app = MakeApp("ui");
    Canvas& canvas = ui::CreateCanvas(*app, "Canvas");

    Transform& root() { return canvas.transform(); }
    UiSystem& uiSystem() { return app->Get<UiSystem>(); }
    // One frame; answers what it drew over the world.
    const std::vector<DrawCommand>& Frame() {
        app->Step(kFrame);
        return app->Get<DrawList>().commands;
    }
    void Dispatch(const SDL_Event& e) { app->Get<PlatformEvents>().Dispatch(e); }
    ScreenRect RectOf(const Component& c) {
        auto r = uiSystem().ScreenRectOf(c.gameObject());
        EXPECT_TRUE(r.has_value()) << c.gameObject().name << " is not shown";
        return r.value_or(ScreenRect{});
    }
};

// The texts of a frame's text commands, in draw order.
inline std::vector<std::string> Texts(const std::vector<DrawCommand>& commands) {
    std::vector<std::string> out;
    for (const auto& c : commands)
        if (c.kind == DrawCommand::Kind::Text) out.push_back(c.text);
    return out;
}

inline const DrawCommand* FindText(const std::vector<DrawCommand>& commands, std::string_view text) {
    for (const auto& c : commands)
        if (c.kind == DrawCommand::Kind::Text && c.text == text) return &c;
    return nullptr;
}

}  // namespace ta::test
