#include "engine/render/OverlayPass.h"

#include <algorithm>
#include <cmath>

#include "engine/render/TextureCache.h"

namespace ta {

namespace {

void Tint(SDL_Texture* texture, const Color& c) {
    SDL_SetTextureColorMod(texture, c.R8(), c.G8(), c.B8());
    SDL_SetTextureAlphaMod(texture, c.A8());
}

void FillRect(SDL_Renderer* renderer, const DrawCommand& cmd) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, cmd.color.R8(), cmd.color.G8(), cmd.color.B8(), cmd.color.A8());
    SDL_FRect r{cmd.rect.x, cmd.rect.y, cmd.rect.w, cmd.rect.h};
    SDL_RenderFillRectF(renderer, &r);
}

int Pixel(float v) {
    return static_cast<int>(std::lround(v));
}

// Corners keep their pixel size, edges stretch one way, the middle both; in a rect smaller than
// two borders the borders shrink to share what there is.
void DrawNineSlice(SDL_Renderer* renderer, SDL_Texture* texture, const DrawCommand& cmd) {
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    int b = std::clamp(static_cast<int>(std::lround(cmd.sliceBorder)), 0, std::min(tw, th) / 2);
    const ScreenRect& d = cmd.rect;
    float bx = std::min(static_cast<float>(b), d.w / 2);
    float by = std::min(static_cast<float>(b), d.h / 2);
    const int srcX[4] = {0, b, tw - b, tw};
    const int srcY[4] = {0, b, th - b, th};
    // The edges on whole pixels: each piece then starts where the one before it ends, where pieces at
    // fractional places (a UI scaled to the window) would each be cut down on their own, leaving seams.
    const int dstX[4] = {Pixel(d.x), Pixel(d.x + bx), Pixel(d.x + d.w - bx), Pixel(d.x + d.w)};
    const int dstY[4] = {Pixel(d.y), Pixel(d.y + by), Pixel(d.y + d.h - by), Pixel(d.y + d.h)};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            SDL_Rect src{srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]};
            SDL_Rect dst{dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]};
            if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) continue;
            SDL_RenderCopy(renderer, texture, &src, &dst);
        }
    }
}

void DrawImage(SDL_Renderer* renderer, TextureCache& textures, const DrawCommand& cmd) {
    // A command with no image path is drawn as a plain rect in its colour.
    if (cmd.image.empty()) return FillRect(renderer, cmd);
    SDL_Texture* texture = textures.Image(cmd.image);
    if (!texture) return;
    Tint(texture, cmd.color);
    if (cmd.sliceBorder > 0) return DrawNineSlice(renderer, texture, cmd);
    SDL_FRect dst{cmd.rect.x, cmd.rect.y, cmd.rect.w, cmd.rect.h};
    SDL_RenderCopyF(renderer, texture, nullptr, &dst);
}

// TextAlign lists the alignments row by row, three to a row: 0 is the start of the rect on that
// axis, 1 its middle, 2 its end.
int Column(TextAlign a) { return static_cast<int>(a) % 3; }
int Row(TextAlign a) { return static_cast<int>(a) / 3; }

void DrawText(SDL_Renderer* renderer, TextureCache& textures, const DrawCommand& cmd) {
    // 0 turns wrapping off, here for a rect less than a pixel wide.
    int wrap = cmd.rect.w >= 1 ? static_cast<int>(cmd.rect.w) : 0;
    TextTexture text = textures.Text(cmd.text, cmd.fontSize, wrap, cmd.align);
    if (!text.texture) return;
    Tint(text.texture, cmd.color);
    // Slack is negative when the text is larger than the rect, and centred text then spills out
    // equally on both sides. With 80 spare pixels, columns 0, 1 and 2 shift the text by 0, 40 and
    // 80.
    const float slack[2] = {cmd.rect.w - text.w, cmd.rect.h - text.h};
    float x = cmd.rect.x + slack[0] * Column(cmd.align) * 0.5f;
    float y = cmd.rect.y + slack[1] * Row(cmd.align) * 0.5f;
    // Whole pixels keep glyph edges crisp.
    SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(text.w), static_cast<float>(text.h)};
    SDL_RenderCopyF(renderer, text.texture, nullptr, &dst);
}

}  // namespace

void DrawOverlay(SDL_Renderer* renderer, TextureCache& textures, const DrawList& list) {
    for (const DrawCommand& cmd : list.commands) {
        // Wholly transparent commands are dropped before any texture is looked up.
        if (cmd.color.a <= 0) continue;
        switch (cmd.kind) {
            case DrawCommand::Kind::Rect:
                FillRect(renderer, cmd);
                break;
            case DrawCommand::Kind::Image:
                DrawImage(renderer, textures, cmd);
                break;
            case DrawCommand::Kind::Text:
                DrawText(renderer, textures, cmd);
                break;
        }
    }
}

}  // namespace ta
