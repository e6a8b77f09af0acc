#include "ads/screen/AdOverlay.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/render/PlatformEvents.h"
#include "engine/render/RenderSystem.h"

namespace ta::ads {

namespace {
ScreenRect ToScreen(const Rect& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
            static_cast<float>(r.height)};
}

Color Tone(const AdSurface& s) {
    // Each network's creatives get their own colour, so a player (and a screenshot) can tell them apart.
    if (s.kind == AdKind::banner) return s.network == AdNetwork::mobile ? Color(0.13f, 0.45f, 0.85f) : Color(0.55f, 0.2f, 0.7f);
    return s.network == AdNetwork::mobile ? Color(0.08f, 0.2f, 0.4f) : Color(0.25f, 0.1f, 0.35f);
}
}  // namespace

AdOverlay::AdOverlay(App& app) : app_(app) {
    drawConnection_ = app.Get<RenderSystem>().beforeDraw.Connect([this] { Draw(); });
    eventConnection_ = app.Get<PlatformEvents>().events.Connect([this](const SDL_Event& e) {
        // SDL copies each touch as a mouse press and (on some platforms) each click as a touch; taking
        // both would press an ad twice for one tap.
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
            e.button.which != SDL_TOUCH_MOUSEID) {
            Press({e.button.x, e.button.y});
        } else if (e.type == SDL_FINGERDOWN && e.tfinger.touchId != SDL_MOUSE_TOUCHID) {
            ScreenSize s = screen();
            Press({static_cast<int>(e.tfinger.x * static_cast<float>(s.width)),
                   static_cast<int>(e.tfinger.y * static_cast<float>(s.height))});
        }
    });
}

AdOverlay::~AdOverlay() {
    if (auto* r = app_.TryGet<RenderSystem>()) r->beforeDraw.Disconnect(drawConnection_);
    if (auto* p = app_.TryGet<PlatformEvents>()) p->events.Disconnect(eventConnection_);
}

int AdOverlay::Add(Source source) {
    sources_.emplace_back(++nextId_, std::move(source));
    return nextId_;
}

void AdOverlay::Remove(int id) {
    std::erase_if(sources_, [id](const auto& s) { return s.first == id; });
}

ScreenSize AdOverlay::screen() const {
    auto& r = app_.Get<RenderSystem>();
    if (r.width() > 0) return {r.width(), r.height()};
    return {1280, 720};
}

std::vector<AdSurface> AdOverlay::Surfaces() const {
    std::vector<AdSurface> out;
    ScreenSize s = screen();
    for (auto& [id, src] : sources_) {
        auto more = src.surfaces(s);
        out.insert(out.end(), more.begin(), more.end());
    }
    // Banners under full-screen creatives, whichever SDK they come from.
    std::stable_partition(out.begin(), out.end(), [](const AdSurface& a) { return a.kind == AdKind::banner; });
    return out;
}

bool AdOverlay::Press(Point point) {
    ScreenSize s = screen();
    // The press goes where the eye sees it, topmost first as Surfaces() draws them: a source with a
    // full-screen creative under the point before any with only a banner there (a banner in a corner
    // must not take the close button of another SDK's interstitial), then the rest, later sources first
    // within each.
    std::vector<std::pair<int, int>> order;  // (how high its creative under the point lies, id)
    for (const auto& [id, src] : sources_) {
        int height = 0;
        for (const AdSurface& surface : src.surfaces(s)) {
            if (!surface.rect.Contains(point)) continue;
            height = std::max(height, surface.kind == AdKind::banner ? 1 : 2);
        }
        order.emplace_back(height, id);
    }
    std::reverse(order.begin(), order.end());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // A click handler may remove sources, its own or others: a removed one is skipped (its SDK may be
    // gone already), and the handler being run is a copy, so removing itself does not free it mid-call.
    for (const auto& entry : order) {
        const int id = entry.second;
        auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& e) { return e.first == id; });
        if (it == sources_.end()) continue;
        auto click = it->second.click;
        if (click(s, point)) return true;
    }
    return false;
}

void AdOverlay::Draw() {
    DrawList& list = app_.Get<RenderSystem>().drawList();
    for (const AdSurface& s : Surfaces()) {
        ScreenRect r = ToScreen(s.rect);
        list.Add(DrawCommand{.kind = DrawCommand::Kind::Rect, .rect = r, .color = Tone(s)});
        bool full = s.kind != AdKind::banner;
        list.Add(DrawCommand{.kind = DrawCommand::Kind::Text, .rect = r, .color = Color::white(),
                             .text = s.label, .fontSize = full ? 40 : 18});
        if (s.closeButton) {
            ScreenRect c = ToScreen(*s.closeButton);
            list.Add(DrawCommand{.kind = DrawCommand::Kind::Rect, .rect = c, .color = Color(0.9f, 0.9f, 0.9f)});
            list.Add(DrawCommand{.kind = DrawCommand::Kind::Text, .rect = c, .color = Color::black(), .text = "X",
                                 .fontSize = 28});
        }
    }
}

ThreadHooks AppThreadHooks(App& app) {
    ThreadHooks hooks;
    hooks.threadScope = [&app](const std::function<void()>& run) {
        App::Scope scope(app);
        run();
    };
    hooks.onError = [&app](const std::string& message) { app.log.Error(message); };
    return hooks;
}

}  // namespace ta::ads
