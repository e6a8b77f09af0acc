#pragma once
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/render/DrawList.h"

namespace ta {

class Fonts;
class Images;

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
};

// The textures of one SDL renderer: pictures by path, kept while the renderer lives, and rendered
// texts, dropped when half a second of frames has not used them (texts such as timers and counters
// change all the time). Texts are rendered white and tinted when drawn, so a fade costs no new texture.
class TextureCache {
public:
    TextureCache(SDL_Renderer* renderer, Images& images, Fonts& fonts)
        : renderer_(renderer), images_(images), fonts_(fonts) {}

    // Null when the picture cannot be read.
    SDL_Texture* Image(const std::string& path);
    // Lines wrap at wrapWidth pixels (none when 0) and line up by the alignment's horizontal part.
    // An empty texture for an empty text or a missing font.
    TextTexture Text(const std::string& utf8, int pixelSize, int wrapWidth, TextAlign align);
    // Ends a frame: forgets the texts that have not been drawn for a while.
    void EndFrame();

    size_t textCount() const { return texts_.size(); }

private:
    struct TextEntry {
        TexturePtr texture;
        int w = 0;
        int h = 0;
        long long lastUsed = 0;
    };
    using TextKey = std::tuple<std::string, int, int, int>;

    SDL_Renderer* renderer_;
    Images& images_;
    Fonts& fonts_;
    std::unordered_map<std::string, TexturePtr> imageTextures_;
    std::map<TextKey, TextEntry> texts_;
    long long frame_ = 0;
};

}  // namespace ta
