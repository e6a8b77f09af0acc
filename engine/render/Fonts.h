#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/core/Color.h"

namespace ta {

class App;

enum class FontStyle { Regular, Bold };

// SDL_ttf is process-wide while Apps are not: each holder keeps the library initialised, the last one
// to go shuts it down. Safe to create from several threads.
class TtfLibrary {
public:
    TtfLibrary();
    ~TtfLibrary();
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

struct TextExtent {
    int w = 0;
    int h = 0;
    bool operator==(const TextExtent&) const = default;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The App's fonts: DejaVu Sans and DejaVu Sans Bold, opened once per pixel size and kept. Works without
// a display. A missing font file is logged once and then measures as nothing and renders nothing, so a
// machine without the font shows no text instead of failing.
class Fonts {
public:
    explicit Fonts(App& app);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    static std::filesystem::path DefaultPath(FontStyle style);
    // Replaces the file used for a style; fonts already opened from the old file are closed.
    void SetPath(FontStyle style, std::filesystem::path file);

    // Null when the file cannot be opened or the size is not positive.
    TTF_Font* Get(int pixelSize, FontStyle style = FontStyle::Regular);
    // Distance between the baselines of two lines.
    int LineHeight(int pixelSize, FontStyle style = FontStyle::Regular);
    // The box a UTF-8 text takes, one line per '\n': the widest line by the lines' count of line heights.
    // An empty text is zero wide and one line high.
    TextExtent Measure(std::string_view utf8, int pixelSize, FontStyle style = FontStyle::Regular);
    // An ARGB surface of the text in that colour (its alpha included), lines split at '\n' and, when
    // wrapWidth > 0, wrapped at that many pixels. Null for an empty text or a missing font.
    SurfacePtr Render(std::string_view utf8, int pixelSize, const Color& color,
                      FontStyle style = FontStyle::Regular, int wrapWidth = 0);

    size_t openCount() const { return fonts_.size(); }

private:
    struct FontCloser {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    void CloseStyle(FontStyle style);

    App& app_;
    TtfLibrary library_;  // declared before the fonts so it outlives them
    std::filesystem::path paths_[2];
    bool reported_[2] = {false, false};
    std::map<std::pair<FontStyle, int>, std::unique_ptr<TTF_Font, FontCloser>> fonts_;
};

}  // namespace ta
