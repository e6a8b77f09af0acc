/*
 * Asks the renderer for a picture in the input hook of the armed frame; an empty path asks for
 * none.
 */
#include "app/ScreenshotAtFrame.h"

#include "engine/core/App.h"
#include "engine/render/RenderSystem.h"

void ScreenshotAtFrame::Arm(std::filesystem::path file, long long frame) {
    file_ = std::move(file);
    frame_ = frame;
}

void ScreenshotAtFrame::OnInput(ta::App& app) {
    if (file_.empty() || app.time.frameCount != frame_) return;
    app.Get<ta::RenderSystem>().RequestScreenshot(file_);
}
