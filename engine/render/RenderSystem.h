#pragma once
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Signal.h"
#include "engine/core/Subsystem.h"
#include "engine/render/DrawList.h"
#include "engine/render/Fonts.h"
#include "engine/render/SdlSubsystem.h"
#include "engine/render/TextureCache.h"
#include "engine/render/WorldPass.h"

namespace ta {

class App;

enum class RenderMode {
    None,      // nothing is drawn: the frame's logic runs as ever, at no drawing cost
    Headless,  // no window: frames are drawn by SDL's software renderer into an offscreen picture
    Window,    // a resizable window
};

struct RenderSettings {
    RenderMode mode = RenderMode::Window;
    int width = 1280;
    int height = 720;
    std::string title;  // empty: the App's name
    // Headless only: a frame is drawn only when a screenshot asks for it. For a headless game, whose
    // frames nobody looks at: drawing 1280 x 720 in software each frame costs a core.
    bool drawOnDemand = false;
};

// The App's screen. Each frame, in the render phase: the first active camera's view of the visible
// sprites, then the draw list over it, then the screenshots asked for, then the present. Until Open
// (or with RenderMode::None) nothing is drawn and the draw list is just emptied every frame.
class RenderSystem : public Subsystem {
public:
    explicit RenderSystem(App& app);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // False, with the reason in the log, when SDL cannot make the window or the renderer; the App then
    // goes on without drawing.
    bool Open(const RenderSettings& settings);
    void Close();
    RenderMode mode() const { return mode_; }

    // The drawing area in pixels; 0 x 0 while nothing is drawn.
    int width() const { return width_; }
    int height() const { return height_; }
    // A window is asked to take that size; an offscreen picture is made anew at it.
    void Resize(int width, int height);
    // Whether presenting a frame waits for the display (application.vSyncCount > 0, window mode only).
    // A window also keeps application.defaultFrameRate at its display's refresh rate.
    bool vSync() const;

    // The screen-space list drawn over the world (the App's DrawList), emptied after each frame.
    DrawList& drawList() { return drawList_; }
    // At the start of every drawn frame: the last moment to fill the draw list for it.
    Signal<> beforeDraw;
    // After the drawing area changed size (width, height).
    Signal<int, int> resized;

    // The next drawn frame is also written to this PNG file; the log says whether it worked.
    void RequestScreenshot(std::filesystem::path file);

    void OnRender(App& app) override;
    void OnShutdown(App& app) override;

private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };

    bool OpenWindow(const RenderSettings& settings);
    bool OpenHeadless(int width, int height);
    void ApplyVSync();
    void RefreshSize();
    void RefreshDisplayRate();
    void DrawFrame();
    void TakeScreenshots();

    App& app_;
    DrawList& drawList_;
    RenderMode mode_ = RenderMode::None;
    bool drawOnDemand_ = false;
    // Declared so that they go in the right order: textures, renderer, picture, window, SDL video.
    std::unique_ptr<SdlSubsystem> video_;
    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    SurfacePtr target_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<TextureCache> textures_;
    WorldPass world_;
    int width_ = 0;
    int height_ = 0;
    int appliedVSync_ = -1;
    int display_ = -1;  // the display whose refresh rate is application.defaultFrameRate
    static constexpr int kFallbackFrameRate = 60;  // headless, or a display that does not tell its rate
    std::vector<std::filesystem::path> screenshots_;
};

}  // namespace ta
