#pragma once
#include <functional>
#include <vector>

#include "ads/common/AdSurface.h"
#include "ads/common/ThreadHooks.h"
#include "engine/core/Subsystem.h"

namespace ta {
class App;
}

namespace ta::ads {

// Puts the SDKs' test creatives on the App's screen: each drawn frame it adds them to the draw list over
// everything else (banners, then full-screen ads with their close button), and it hands pointer presses to
// the SDKs, topmost creative first. A full-screen ad covers the game; the game's own black panel is what
// keeps the UI beneath from taking the click.
class AdOverlay : public Subsystem {
public:
    struct Source {
        std::function<std::vector<AdSurface>(ScreenSize)> surfaces;
        std::function<bool(ScreenSize, Point)> click;
    };

    explicit AdOverlay(App& app);
    ~AdOverlay() override;

    // Any SDK object with Surfaces(ScreenSize) and Click(ScreenSize, Point); it must outlive the overlay
    // or be removed first.
    template <class Sdk>
    int Add(Sdk& sdk) {
        return Add(Source{[&sdk](ScreenSize s) { return sdk.Surfaces(s); },
                          [&sdk](ScreenSize s, Point p) { return sdk.Click(s, p); }});
    }
    int Add(Source source);
    void Remove(int id);

    // The creatives now on screen, as they will be drawn.
    std::vector<AdSurface> Surfaces() const;
    // A press at a screen point; true when a creative took it.
    bool Press(Point point);
    ScreenSize screen() const;

private:
    void Draw();
    App& app_;
    std::vector<std::pair<int, Source>> sources_;
    int nextId_ = 0;
    int drawConnection_ = 0;
    int eventConnection_ = 0;
};

// Thread hooks that make an SDK's threads carry this App (so their logging and dispatching reach it) and
// send what a callback throws to the App's error log.
ThreadHooks AppThreadHooks(App& app);

}  // namespace ta::ads
