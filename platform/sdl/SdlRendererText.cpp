// Drawing on SDL_Renderer: text, rendered by SDL_ttf into a picture once per (font, size, text,
// colour) and kept while it is drawn. The renderer's contract: SdlRenderer.h.

#include <SDL_ttf.h>

#include <cstdint>
#include <utility>

#include "platform/sdl/SdlFonts.h"
#include "platform/sdl/SdlRenderer.h"

namespace sdl {

namespace {
// Text pictures not drawn for this many frames are dropped (a clock label makes a new one
// every second).
constexpr std::uint64_t kTextKeepFrames = 120;
}  // namespace

// ---- Text -------------------------------------------------------------------------------------

SdlRenderer::CachedText* SdlRenderer::textFor(const std::string& fontPath, float pixelSize, const std::string& text, SDL_Color color) {
    if (text.empty()) return nullptr;
    // The key leaves out alpha, which drawText and drawTextAt apply when drawing, so text that
    // fades reuses one picture. Colour (255, 128, 0) packs to 0xFF8000, and sizes that round alike
    // share an entry.
    const std::uint32_t rgb = (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
    TextKey key{fontPath, FontCache::roundedSize(pixelSize), text, rgb};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastFrame = frameCount_;
        // A failed render is stored with a null texture. It is not tried again while it is still
        // being asked for, because each lookup renews lastFrame and so holds off evictOldText.
        return it->second.texture ? &it->second : nullptr;
    }
    CachedText cached;
    cached.lastFrame = frameCount_;
    if (TTF_Font* font = FontCache::instance().font(fontPath, pixelSize)) {
        if (SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{color.r, color.g, color.b, 255})) {
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, format_, 0);
            SDL_FreeSurface(surface);
            if (converted) {
                cached.texture = SDL_CreateTextureFromSurface(renderer_, converted);
                cached.w = converted->w;
                cached.h = converted->h;
                SDL_FreeSurface(converted);
                if (cached.texture) SDL_SetTextureBlendMode(cached.texture, SDL_BLENDMODE_BLEND);
                if (cached.texture && linear_) SDL_SetTextureScaleMode(cached.texture, SDL_ScaleModeLinear);
                ++stats_.textRenders;
            }
        }
    }
    auto [it, inserted] = texts_.emplace(std::move(key), cached);
    (void)inserted;
    // The pointer leads into texts_, so it must be used before evictOldText can erase the entry.
    return it->second.texture ? &it->second : nullptr;
}

void SdlRenderer::evictOldText() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        // A text last asked for in frame 100 survives a sweep in frame 220 (a gap of 120) and goes
        // in frame 221.
        if (frameCount_ - it->second.lastFrame > kTextKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::drawText(const engine::TextQuad& quad) {
    if (!inFrame_ || quad.opacity == 0) return;
    CachedText* text = textFor(quad.fontPath, quad.pointSize, quad.text, SDL_Color{quad.color.r, quad.color.g, quad.color.b, 255});
    if (!text) return;
    ++stats_.texts;
    // Opacity travels separately to drawQuad, which stretches the picture to the quad's own size.
    // The last false marks it as not opaque, so soft glyph edges blend even at full opacity.
    drawQuad(text->texture, quad.transform, quad.width, quad.height, quad.opacity, false, false);
}

SDL_FPoint SdlRenderer::measure(const std::string& fontPath, float pixelSize, const std::string& text) {
    TTF_Font* font = FontCache::instance().font(fontPath, pixelSize);
    int w = 0, h = 0;
    // Without a font the width is estimated at half the size per byte: 5 bytes at size 20 give 50
    // by 20. A UTF-8 character of several bytes counts several times.
    if (!font) return SDL_FPoint{0.5f * pixelSize * static_cast<float>(text.size()), pixelSize};
    if (text.empty()) return SDL_FPoint{0, static_cast<float>(TTF_FontHeight(font))};
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return SDL_FPoint{static_cast<float>(w), static_cast<float>(h)};
}

SDL_FPoint SdlRenderer::drawTextAt(const std::string& fontPath, float pixelSize, const std::string& text, SDL_Color color, float x, float y) {
    if (!inFrame_) return SDL_FPoint{0, 0};
    CachedText* cached = textFor(fontPath, pixelSize, text, color);
    // Empty text and failed renders draw nothing but still report a size, so a caller can lay out
    // around them.
    if (!cached) return measure(fontPath, pixelSize, text);
    Draw draw;
    draw.texture = cached->texture;
    draw.color.a = color.a;
    draw.rect = SDL_FRect{x, y, static_cast<float>(cached->w), static_cast<float>(cached->h)};
    submit(draw);
    return SDL_FPoint{draw.rect.w, draw.rect.h};
}

}  // namespace sdl
