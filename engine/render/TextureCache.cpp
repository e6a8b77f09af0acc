/*
 * Turns pictures and texts into SDL textures on first request and hands out the stored ones
 * afterwards. Both lookups return raw pointers while the maps keep ownership, so a caller must not
 * destroy a texture or hold a text's pointer past EndFrame. Text stamps each entry with the frame
 * counter that EndFrame advances, and the age of that stamp decides what is dropped.
 */
#include "engine/render/TextureCache.h"

#include <SDL_ttf.h>

#include "engine/render/Fonts.h"
#include "engine/render/Images.h"

namespace ta {

namespace {
// Half a second at 60 Hz: long enough for texts that come back (a blinking label, a loading animation),
// short enough that texts changing every frame (timers, counters) do not pile up.
constexpr long long kTextKeepFrames = 30;

int WrappedAlign(TextAlign align) {
    switch (align) {
        case TextAlign::UpperCenter:
        case TextAlign::MiddleCenter:
        case TextAlign::LowerCenter:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlign::UpperRight:
        case TextAlign::MiddleRight:
        case TextAlign::LowerRight:
            return TTF_WRAPPED_ALIGN_RIGHT;
        default:
            return TTF_WRAPPED_ALIGN_LEFT;
    }
}
}  // namespace

SDL_Texture* TextureCache::Image(const std::string& path) {
    // A failed load is stored as null as well, so a bad path is tried once and not again on each
    // request.
    if (auto it = imageTextures_.find(path); it != imageTextures_.end()) return it->second.get();
    TexturePtr texture;
    if (SDL_Surface* surface = images_.Get(path)) {
        texture.reset(SDL_CreateTextureFromSurface(renderer_, surface));
        if (texture) {
            SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
        }
    }
    return imageTextures_.emplace(path, std::move(texture)).first->second.get();
}

TextTexture TextureCache::Text(const std::string& utf8, int pixelSize, int wrapWidth, TextAlign align) {
    if (utf8.empty()) return {};
    int lineAlign = WrappedAlign(align);
    TextKey key{utf8, pixelSize, wrapWidth, lineAlign};
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextEntry entry;
        // The font holds the alignment as state, so it is set before each render. It is also part
        // of the key: the same text centred and left-aligned makes two entries.
        if (TTF_Font* font = fonts_.Get(pixelSize)) TTF_SetFontWrappedAlign(font, lineAlign);
        if (SurfacePtr surface = fonts_.Render(utf8, pixelSize, Color::white(), FontStyle::Regular, wrapWidth)) {
            entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
            entry.w = surface->w;
            entry.h = surface->h;
            if (entry.texture) SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
        }
        it = texts_.emplace(std::move(key), std::move(entry)).first;
    }
    // Hits and new entries are both stamped, which keeps a text alive as long as it is requested.
    it->second.lastUsed = frame_;
    return {it->second.texture.get(), it->second.w, it->second.h};
}

void TextureCache::EndFrame() {
    ++frame_;
    // A text last used in frame 100 survives until the call that raises the counter to 131.
    std::erase_if(texts_, [this](const auto& e) { return frame_ - e.second.lastUsed > kTextKeepFrames; });
}

}  // namespace ta
