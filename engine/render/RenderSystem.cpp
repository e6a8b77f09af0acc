/*
 * Holds the screen (a window or an offscreen surface), its SDL renderer and its textures, and
 * draws one frame per render phase. Open builds it through OpenWindow or OpenHeadless, and Close
 * takes it down to the state before Open. A null renderer_ means nothing is drawn, and OnRender,
 * Resize and vSync test it. A drawn frame first settles vsync, size and display rate, then lets
 * listeners fill the draw list, draws, reads screenshots and presents. The frame pacing values in
 * app_.application follow the screen: Open, Close and the refresh methods write them.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "engine/render/Images.h"
#include "engine/render/OverlayPass.h"
#include "engine/render/PlatformEvents.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteRegistry.h"

namespace ta {

RenderSystem::RenderSystem(App& app) : app_(app), drawList_(app.Get<DrawList>()) {}

// Close writes to app_.application, so app_ must still be alive here.
RenderSystem::~RenderSystem() { Close(); }

// The old screen goes first, so a refused size or a failed Open leaves nothing open, not the
// previous screen. RenderMode::None counts as success.
bool RenderSystem::Open(const RenderSettings& settings) {
    Close();
    if (settings.mode == RenderMode::None) return true;
    if (settings.width <= 0 || settings.height <= 0) {
        app_.log.Error("Renderer: cannot open a " + std::to_string(settings.width) + "x" +
                       std::to_string(settings.height) + " screen");
        return false;
    }
    bool ok = settings.mode == RenderMode::Window ? OpenWindow(settings)
                                                  : OpenHeadless(settings.width, settings.height);
    if (!ok) {
        // The open methods return early with some parts already made, such as video_ without a
        // window; this releases them.
        Close();
        return false;
    }
    mode_ = settings.mode;
    drawOnDemand_ = settings.drawOnDemand && mode_ == RenderMode::Headless;
    // Close left the size at 0 x 0, so this first reading does not emit resized.
    RefreshSize();
    if (mode_ == RenderMode::Window) RefreshDisplayRate();
    app_.application.presentWaitsForDisplay = vSync();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    app_.log.Info(std::string("Renderer: ") + (mode_ == RenderMode::Window ? "window " : "offscreen ") +
                  std::to_string(width_) + "x" + std::to_string(height_) + " (" + info.name + ")");
    return true;
}

bool RenderSystem::OpenWindow(const RenderSettings& settings) {
    video_ = std::make_unique<SdlSubsystem>(SDL_INIT_VIDEO);
    if (!video_->ok()) {
        app_.log.Error("Renderer: SDL video did not start: " + video_->error());
        return false;
    }
    // The window's events (close, resize, focus) come through the App's one event pump.
    app_.Get<PlatformEvents>();
    const std::string& title = settings.title.empty() ? app_.config().name : settings.title;
    window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   settings.width, settings.height, SDL_WINDOW_RESIZABLE));
    if (!window_) {
        app_.log.Error(std::string("Renderer: cannot open the window: ") + SDL_GetError());
        return false;
    }
    // This only asks for vsync. vSync() later reads from the renderer whether it was granted.
    Uint32 flags = app_.application.vSyncCount > 0 ? SDL_RENDERER_PRESENTVSYNC : 0;
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, flags));
    if (!renderer_) {
        app_.log.Error(std::string("Renderer: cannot draw in the window: ") + SDL_GetError());
        return false;
    }
    appliedVSync_ = app_.application.vSyncCount > 0 ? 1 : 0;
    textures_ = std::make_unique<TextureCache>(renderer_.get(), app_.Get<Images>(), app_.Get<Fonts>());
    return true;
}

// The window's display may change as the window is moved; its refresh rate is the frame rate of -1.
void RenderSystem::RefreshDisplayRate() {
    // Runs in each drawn window frame, so an unchanged display index ends it early. An index of -1
    // (SDL's error) straight after Close also equals display_; the rate is then already the
    // fallback that Close set.
    int display = SDL_GetWindowDisplayIndex(window_.get());
    if (display == display_) return;
    display_ = display;
    SDL_DisplayMode mode{};
    // SDL reports a refresh rate of 0 when it does not know it, so 0 falls back to 60 as well.
    bool known = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
    app_.application.defaultFrameRate = known ? mode.refresh_rate : kFallbackFrameRate;
}

bool RenderSystem::OpenHeadless(int width, int height) {
    // Resize comes here with a live screen. Textures belong to the renderer, and the renderer
    // draws into the surface, so they must go in this order before target_ is replaced.
    textures_.reset();
    renderer_.reset();
    target_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (target_) renderer_.reset(SDL_CreateSoftwareRenderer(target_.get()));
    // renderer_ was emptied above, so this one test also catches a surface that could not be made.
    if (!renderer_) {
        app_.log.Error(std::string("Renderer: cannot make an offscreen picture: ") + SDL_GetError());
        return false;
    }
    textures_ = std::make_unique<TextureCache>(renderer_.get(), app_.Get<Images>(), app_.Get<Fonts>());
    return true;
}

// May be called repeatedly. Parts go before what they depend on, with SDL video last. Screenshot
// requests stay queued, and resized is not emitted.
void RenderSystem::Close() {
    textures_.reset();
    renderer_.reset();
    target_.reset();
    window_.reset();
    video_.reset();
    mode_ = RenderMode::None;
    drawOnDemand_ = false;
    width_ = height_ = 0;
    appliedVSync_ = -1;
    display_ = -1;
    app_.application.defaultFrameRate = kFallbackFrameRate;
    app_.application.presentWaitsForDisplay = false;
}

// A size of 0 or less is ignored, as is a call with nothing open. OpenHeadless leaves width_ and
// height_ alone, so going from 1280 x 720 to 800 x 600 makes RefreshSize see a change and emit
// resized(800, 600).
void RenderSystem::Resize(int width, int height) {
    if (width <= 0 || height <= 0 || !renderer_) return;
    if (mode_ == RenderMode::Window) {
        SDL_SetWindowSize(window_.get(), width, height);
    } else if (!OpenHeadless(width, height)) {
        Close();
        return;
    }
    RefreshSize();
}

bool RenderSystem::vSync() const {
    if (!renderer_ || mode_ != RenderMode::Window) return false;
    // The renderer's own flags are asked, not vSyncCount, because a driver may refuse vsync.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    return (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

void RenderSystem::ApplyVSync() {
    if (mode_ != RenderMode::Window) return;
    int wanted = app_.application.vSyncCount > 0 ? 1 : 0;
    if (wanted == appliedVSync_) return;
    if (SDL_RenderSetVSync(renderer_.get(), wanted) != 0)
        app_.log.Warning(std::string("Renderer: cannot change vertical sync: ") + SDL_GetError());
    // Stored even when SDL refused, so the warning comes once per changed setting and not in every
    // frame.
    appliedVSync_ = wanted;
    app_.application.presentWaitsForDisplay = vSync();
}

void RenderSystem::RefreshSize() {
    int w = 0;
    int h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    if (w == width_ && h == height_) return;
    // Coming from 0 x 0 is an opening, not a resize, so listeners are not told.
    bool first = width_ == 0 && height_ == 0;
    width_ = w;
    height_ = h;
    if (!first) resized.Emit(w, h);
}

void RenderSystem::RequestScreenshot(std::filesystem::path file) { screenshots_.push_back(std::move(file)); }

void RenderSystem::OnRender(App&) {
    if (!renderer_) {
        // Requests are answered with an error here; otherwise they would wait for a frame that is
        // not drawn.
        for (const auto& file : screenshots_)
            app_.log.Error("Screenshot failed: " + file.string() + ": nothing is drawn (no window or offscreen picture)");
        screenshots_.clear();
        drawList_.Clear();
        return;
    }
    // The skipped frame also leaves out beforeDraw and EndFrame, so cached texts age only by drawn
    // frames.
    if (drawOnDemand_ && screenshots_.empty()) {
        drawList_.Clear();
        return;
    }
    ApplyVSync();
    // Must come before beforeDraw, so listeners lay out the draw list for the size this frame is
    // drawn at.
    RefreshSize();
    if (mode_ == RenderMode::Window) RefreshDisplayRate();
    beforeDraw.Emit();
    DrawFrame();
    TakeScreenshots();
    SDL_RenderPresent(renderer_.get());
    drawList_.Clear();
    textures_->EndFrame();
}

void RenderSystem::DrawFrame() {
    SDL_Renderer* r = renderer_.get();
    Camera* camera = Camera::main(app_);
    // Without a camera the world is left out, but the overlay is still drawn, on black.
    Color bg = camera ? camera->backgroundColor : Color::black();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, bg.R8(), bg.G8(), bg.B8(), 255);
    SDL_RenderClear(r);
    if (camera) world_.Draw(r, *textures_, camera->View(width_, height_), app_.Get<SpriteRegistry>().visible());
    DrawOverlay(r, *textures_, drawList_);
}

void RenderSystem::TakeScreenshots() {
    if (screenshots_.empty()) return;
    // One reading serves all waiting files. If it fails, each file gets its own error, and the
    // list is emptied all the same, so nothing is retried.
    SurfacePtr shot = ReadPixels(renderer_.get());
    for (const auto& file : screenshots_) {
        std::string error = shot ? std::string() : std::string(SDL_GetError());
        if (shot && SavePng(shot.get(), file, error))
            app_.log.Info("Screenshot saved: " + file.string());
        else
            app_.log.Error("Screenshot failed: " + file.string() + ": " + error);
    }
    screenshots_.clear();
}

void RenderSystem::OnShutdown(App&) { Close(); }

}  // namespace ta
