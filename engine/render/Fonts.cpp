/*
 * Opens fonts on demand and keeps them by style and pixel size; measuring and rendering both go
 * through Get, so they share the cache and its failure handling. SDL_ttf is started by the first
 * holder and stopped by the last, under one process-wide count. Each font must be closed while its
 * holder still counts, which the member order and the destructor see to.
 */
#include "engine/render/Fonts.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "engine/core/App.h"

namespace ta {

namespace {

struct TtfRefcount {
    std::mutex mutex;
    int holders = 0;
};

TtfRefcount& Refcount() {
    static TtfRefcount instance;
    return instance;
}

int Index(FontStyle style) { return style == FontStyle::Bold ? 1 : 0; }

}  // namespace

TtfLibrary::TtfLibrary() {
    auto& rc = Refcount();
    std::lock_guard lock(rc.mutex);
    // A failed start leaves the count at 0 and this holder not ok, so the next holder tries again
    // and this one's destructor gives nothing back.
    if (rc.holders == 0 && TTF_Init() != 0) return;
    ++rc.holders;
    ok_ = true;
}

TtfLibrary::~TtfLibrary() {
    if (!ok_) return;
    auto& rc = Refcount();
    std::lock_guard lock(rc.mutex);
    if (--rc.holders == 0) TTF_Quit();
}

Fonts::Fonts(App& app) : app_(app) {
    paths_[0] = DefaultPath(FontStyle::Regular);
    paths_[1] = DefaultPath(FontStyle::Bold);
    if (!library_.ok()) app_.log.Error(std::string("Fonts: TTF_Init failed: ") + TTF_GetError());
}

Fonts::~Fonts() { fonts_.clear(); }

std::filesystem::path Fonts::DefaultPath(FontStyle style) {
    return style == FontStyle::Bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                    : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

void Fonts::SetPath(FontStyle style, std::filesystem::path file) {
    CloseStyle(style);
    paths_[Index(style)] = std::move(file);
    // A new file earns one new error message if it cannot be opened either.
    reported_[Index(style)] = false;
}

void Fonts::CloseStyle(FontStyle style) {
    std::erase_if(fonts_, [style](const auto& entry) { return entry.first.first == style; });
}

TTF_Font* Fonts::Get(int pixelSize, FontStyle style) {
    if (pixelSize <= 0 || !library_.ok()) return nullptr;
    auto key = std::make_pair(style, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    // SDL_ttf's default 72 dpi makes its point size a pixel size.
    TTF_Font* font = TTF_OpenFont(paths_[Index(style)].string().c_str(), pixelSize);
    // Failures are not kept in the map, so each later call tries the file again; only the message
    // is held back, per style and not per size.
    if (!font) {
        if (!reported_[Index(style)]) {
            reported_[Index(style)] = true;
            app_.log.Error("Fonts: cannot open " + paths_[Index(style)].string() + ": " + TTF_GetError());
        }
        return nullptr;
    }
    fonts_.emplace(key, font);
    return font;
}

int Fonts::LineHeight(int pixelSize, FontStyle style) {
    TTF_Font* font = Get(pixelSize, style);
    return font ? TTF_FontLineSkip(font) : 0;
}

TextExtent Fonts::Measure(std::string_view utf8, int pixelSize, FontStyle style) {
    TTF_Font* font = Get(pixelSize, style);
    if (!font) return {};
    TextExtent out;
    int lines = 0;
    size_t start = 0;
    while (true) {
        size_t end = utf8.find('\n', start);
        // TTF_SizeUTF8 needs a terminated string, which a piece of a string_view is not.
        std::string line(utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        int w = 0;
        int h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) out.w = std::max(out.w, w);
        ++lines;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Line skips separate the lines and the last one adds its full font height: with a skip of 20
    // and a height of 18, two lines are 38 high. A trailing newline counts as one more, empty
    // line.
    out.h = lines == 1 ? TTF_FontHeight(font) : (lines - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font);
    return out;
}

SurfacePtr Fonts::Render(std::string_view utf8, int pixelSize, const Color& color, FontStyle style, int wrapWidth) {
    if (utf8.empty()) return nullptr;
    TTF_Font* font = Get(pixelSize, style);
    if (!font) return nullptr;
    SDL_Color fg{color.R8(), color.G8(), color.B8(), color.A8()};
    std::string text(utf8);
    // The wrapped renderer with a width of 0 splits at newlines only, so one call serves both cases.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), fg, static_cast<Uint32>(std::max(0, wrapWidth)));
    return SurfacePtr(s);
}

}  // namespace ta
