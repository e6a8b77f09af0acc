#pragma once

#include "ads/common/AdSurface.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace ta::ads {

// A creative as an SDK puts it on screen. Banners keep an anchor and a size; a full-screen creative
// covers the screen and has a close button. Where it lands is worked out per query, from the screen
// size the renderer has at that moment.
struct Creative {
    AdKind kind = AdKind::banner;
    AdNetwork network = AdNetwork::mobile;
    std::string label;
    bool fullScreen = false;
    ScreenAnchor anchor = ScreenAnchor::bottomCentre;
    int width = 0;
    int height = 0;
    std::function<void()> onClose;
    std::function<void()> onClick;
};

// The creatives one SDK shows, read by the renderer's thread and changed by the game's and the SDK's.
// Handlers of a click run after the board's lock is released, so they may change the board.
class SurfaceBoard {
public:
    using Id = std::uint64_t;

    Id Add(Creative creative);
    void Remove(Id id);
    void Move(Id id, ScreenAnchor anchor);
    void Clear();

    // Banners first, in the order they appeared, then full-screen creatives: the draw order.
    std::vector<AdSurface> Surfaces(ScreenSize screen) const;

    // Routes a click to the topmost creative under it: a close button closes, the rest counts as a
    // click on the ad. False when no creative is under the point (the game should handle the click).
    bool Click(ScreenSize screen, Point point);

    // Closes the topmost full-screen creative, as its close button would; false when none is shown.
    bool CloseFullScreen();

private:
    struct Entry {
        Id id;
        Creative creative;
    };
    static AdSurface Layout(const Creative& creative, ScreenSize screen);
    std::vector<Entry> Ordered() const;

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    Id lastId_ = 0;
};

}  // namespace ta::ads
