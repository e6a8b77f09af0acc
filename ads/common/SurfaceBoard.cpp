/*
 * Keeps creatives in the order they were added and answers drawing and clicks from copies of that
 * list. Ordered() takes the copy under the lock and puts full-screen entries last. Surfaces()
 * walks it forwards to draw, while Click() and CloseFullScreen() walk it backwards, so what is
 * drawn last is hit first. Rectangles are worked out anew per call, so a click must come with the
 * screen size used for drawing.
 */
#include "ads/common/SurfaceBoard.h"

#include <algorithm>
#include <utility>

namespace ta::ads {

SurfaceBoard::Id SurfaceBoard::Add(Creative creative) {
    std::lock_guard lock(mutex_);
    // Ids start at 1, which leaves 0 free for callers to mean that they have nothing on the board.
    entries_.push_back({++lastId_, std::move(creative)});
    return lastId_;
}

void SurfaceBoard::Remove(Id id) {
    std::vector<Entry> removed;
    {
        std::lock_guard lock(mutex_);
        auto firstRemoved = std::stable_partition(entries_.begin(), entries_.end(),
                                                  [id](const Entry& e) { return e.id != id; });
        std::move(firstRemoved, entries_.end(), std::back_inserter(removed));
        entries_.erase(firstRemoved, entries_.end());
    }
    // The handlers' captures die outside the lock.
}

void SurfaceBoard::Move(Id id, ScreenAnchor anchor) {
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_) {
        if (e.id == id) e.creative.anchor = anchor;
    }
}

void SurfaceBoard::Clear() {
    // Declared before the lock and so destroyed after it: the handlers' captures die with the
    // mutex released.
    std::vector<Entry> removed;
    std::lock_guard lock(mutex_);
    removed.swap(entries_);
}

AdSurface SurfaceBoard::Layout(const Creative& creative, ScreenSize screen) {
    AdSurface surface;
    surface.kind = creative.kind;
    surface.network = creative.network;
    surface.label = creative.label;
    if (creative.fullScreen) {
        surface.rect = {0, 0, screen.width, screen.height};
        surface.closeButton = FullScreenCloseButton(screen);
    } else {
        surface.rect = AnchoredRect(screen, creative.anchor, creative.width, creative.height);
    }
    return surface;
}

std::vector<SurfaceBoard::Entry> SurfaceBoard::Ordered() const {
    std::lock_guard lock(mutex_);
    std::vector<Entry> ordered = entries_;
    // Stable, so that within each of the two groups the order of appearance survives.
    std::stable_partition(ordered.begin(), ordered.end(),
                          [](const Entry& e) { return !e.creative.fullScreen; });
    return ordered;
}

std::vector<AdSurface> SurfaceBoard::Surfaces(ScreenSize screen) const {
    std::vector<AdSurface> surfaces;
    for (const Entry& e : Ordered()) surfaces.push_back(Layout(e.creative, screen));
    return surfaces;
}

bool SurfaceBoard::Click(ScreenSize screen, Point point) {
    // The handler runs from this copy, so it stays alive even if it removes its own entry.
    const std::vector<Entry> ordered = Ordered();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        const AdSurface surface = Layout(it->creative, screen);
        if (!surface.rect.Contains(point)) continue;
        const bool onClose = surface.closeButton && surface.closeButton->Contains(point);
        const auto& handler = onClose ? it->creative.onClose : it->creative.onClick;
        // A creative without a handler still consumes the click; nothing beneath it is reached.
        if (handler) handler();
        return true;
    }
    return false;
}

bool SurfaceBoard::CloseFullScreen() {
    const std::vector<Entry> ordered = Ordered();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        if (!it->creative.fullScreen) continue;
        if (it->creative.onClose) it->creative.onClose();
        return true;
    }
    return false;
}

}  // namespace ta::ads
