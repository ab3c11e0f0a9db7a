// Drawing on SDL_Renderer. Sections: creation, frames, quads, text, screenshots.

#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "engine/Texture.h"
#include "platform/sdl/SdlFonts.h"
#include "platform/sdl/SdlPlatform.h"

namespace sdl {

namespace {
constexpr float kPi = 3.14159265358979f;
// Text pictures not drawn for this many frames are dropped (a clock label makes a new one
// every second).
constexpr std::uint64_t kTextKeepFrames = 120;

bool isPacked32(std::uint32_t format) {
    return SDL_BITSPERPIXEL(format) == 32 && SDL_ISPIXELFORMAT_PACKED(format) && !SDL_ISPIXELFORMAT_FOURCC(format);
}
}  // namespace

// ---- Creation ---------------------------------------------------------------------------------

std::shared_ptr<SdlRenderer> SdlRenderer::createOffscreen() {
    std::shared_ptr<SdlRenderer> r(new SdlRenderer());
    r->offscreen_ = true;
    r->software_ = true;
    return r;
}

std::shared_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, bool vsync, std::string& error) {
    // The software renderer draws into the window's surface, which SDL would otherwise show
    // through a texture of an accelerated renderer: where there is no GPU (the reason to draw in
    // software) that is software GL on many threads, costing more than drawing the frame. The
    // window system's own framebuffer (MIT-SHM on X11) shows it for a fraction. The variable
    // SDL_FRAMEBUFFER_ACCELERATION still decides when it is set.
    const auto showSurfaceNatively = [] { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); };
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && SDL_strcasecmp(driver, "software") == 0) showSurfaceNatively();
    Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        showSurfaceNatively();
        renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    std::shared_ptr<SdlRenderer> r(new SdlRenderer());
    r->window_ = window;
    r->renderer_ = renderer;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        r->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        // Filtering costs little on a GPU and much in software, where pictures stay nearest.
        // It is switched on while the window scales the frame (beginFrame); 1:1 the frame is
        // sampled as the software renderer samples it.
        r->smooth_ = (info.flags & SDL_RENDERER_SOFTWARE) == 0;
        r->software_ = !r->smooth_;
        // The first format a driver lists is its native one.
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            if (isPacked32(info.texture_formats[i])) {
                r->format_ = info.texture_formats[i];
                break;
            }
        }
    }
    return r;
}

SdlRenderer::~SdlRenderer() { shutdown(); }

void SdlRenderer::shutdown() {
    dropTextures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    overlayHook_ = nullptr;
    inFrame_ = false;
    haveFrame_ = false;
    offscreen_ = false;  // an offscreen renderer would make itself a new surface
    window_ = nullptr;
}

const char* SdlRenderer::driverName() const {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
    return "none";
}

void SdlRenderer::dropTextures() {
    draws_.clear();
    for (SDL_Texture* texture : retired_) SDL_DestroyTexture(texture);
    retired_.clear();
    forEachTexture([](SDL_Texture* texture) { SDL_DestroyTexture(texture); });
    textures_.clear();
    for (auto& [key, cached] : texts_) SDL_DestroyTexture(cached.texture);
    texts_.clear();
}

bool SdlRenderer::ensureOffscreenSurface(int w, int h) {
    if (surface_ && surface_->w == w && surface_->h == h) return true;
    // Textures belong to a renderer, and a software renderer to its surface: a new size
    // means a new renderer and new textures.
    dropTextures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        engine::logLine("renderer: cannot make a %dx%d frame: %s", w, h, SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        engine::logLine("renderer: cannot start the software renderer: %s", SDL_GetError());
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    format_ = surface_->format->format;
    return true;
}

// ---- Frames -----------------------------------------------------------------------------------

void SdlRenderer::beginFrame(engine::Size windowPixels) {
    const int w = std::max(1, static_cast<int>(std::lround(windowPixels.width)));
    const int h = std::max(1, static_cast<int>(std::lround(windowPixels.height)));
    stats_ = Stats{};
    ++frameCount_;
    inFrame_ = false;
    if (!offscreen_ && !renderer_) return;  // shut down
    frameW_ = w;
    frameH_ = h;
    mapping_ = Mapping{};
    if (offscreen_) {
        if (!ensureOffscreenSurface(w, h)) return;
    } else {
        // The last frame will not be drawn again: what it still used can go.
        draws_.clear();
        for (SDL_Texture* texture : retired_) SDL_DestroyTexture(texture);
        retired_.clear();
        mapToDrawable();
        // A GPU filters what the window scales (full screen, a resized window, HiDPI); a frame
        // shown 1:1 is sampled as drawn, which also costs the GPU (or software GL) least.
        const bool linear = smooth_ && !mapping_.identity;
        if (linear != linear_) {
            linear_ = linear;
            const SDL_ScaleMode mode = linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
            forEachTexture([mode](SDL_Texture* texture) { SDL_SetTextureScaleMode(texture, mode); });
            for (auto& [key, cached] : texts_)
                if (cached.texture) SDL_SetTextureScaleMode(cached.texture, mode);
        }
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);  // the whole target, whatever the clip
    inFrame_ = true;
}

// Straight into the back buffer: frame pixels land in the frame's rectangle of the drawable,
// and nothing is drawn outside it (the letterbox stays black).
void SdlRenderer::mapToDrawable() {
    mapping_ = Mapping{};
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    const SDL_FRect shown = frameRectInDrawable();
    if (dw == frameW_ && dh == frameH_) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else {
        mapping_.identity = false;
        mapping_.scale = shown.w / static_cast<float>(frameW_);
        mapping_.x = shown.x;
        mapping_.y = shown.y;
        const SDL_Rect clip{static_cast<int>(shown.x), static_cast<int>(shown.y), static_cast<int>(shown.w), static_cast<int>(shown.h)};
        SDL_RenderSetClipRect(renderer_, &clip);
    }
}

void SdlRenderer::presentAgain() {
    if (offscreen_ || !renderer_ || !haveFrame_ || inFrame_) return;
    draws_.resize(std::min(draws_.size(), gameDraws_));
    mapToDrawable();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const Draw& draw : draws_) emit(draw, mapping_);
    inFrame_ = true;
    if (overlayHook_) overlayHook_(*this);
    inFrame_ = false;
    ++presented_;
    SDL_RenderPresent(renderer_);
}

void SdlRenderer::endFrame() {
    if (!inFrame_) return;
    gameDraws_ = draws_.size();
    if (overlayHook_) overlayHook_(*this);
    inFrame_ = false;
    haveFrame_ = true;
    evictOldText();
    ++presented_;
    SDL_RenderPresent(renderer_);  // offscreen: a software renderer on a surface flushes into it
}

void SdlRenderer::submit(const Draw& draw) {
    if (!offscreen_) draws_.push_back(draw);
    emit(draw, mapping_);
}

void SdlRenderer::emit(const Draw& d, const Mapping& m) {
    switch (d.kind) {
        case Draw::Kind::Copy:
        case Draw::Kind::CopyEx: {
            SDL_SetTextureBlendMode(d.texture, d.blend);
            SDL_SetTextureAlphaMod(d.texture, d.color.a);
            const SDL_FRect dst = m.rect(d.rect);
            if (d.kind == Draw::Kind::Copy) SDL_RenderCopyF(renderer_, d.texture, nullptr, &dst);
            else SDL_RenderCopyExF(renderer_, d.texture, nullptr, &dst, d.angle, nullptr, d.flip);
            break;
        }
        case Draw::Kind::Geometry: {
            if (d.texture) {
                SDL_SetTextureBlendMode(d.texture, d.blend);
                SDL_SetTextureAlphaMod(d.texture, d.color.a);
            } else {
                SDL_SetRenderDrawBlendMode(renderer_, d.blend);  // untextured: the vertices' colour
            }
            SDL_Vertex vertices[4];
            for (int i = 0; i < 4; ++i) {
                vertices[i] = d.vertices[i];
                vertices[i].position = m.point(d.vertices[i].position);
            }
            const int indices[6] = {0, 1, 2, 1, 3, 2};
            SDL_RenderGeometry(renderer_, d.texture, vertices, 4, indices, 6);
            break;
        }
        case Draw::Kind::Fill:
        case Draw::Kind::Outline: {
            SDL_SetRenderDrawBlendMode(renderer_, d.blend);
            SDL_SetRenderDrawColor(renderer_, d.color.r, d.color.g, d.color.b, d.color.a);
            const SDL_FRect r = m.rect(d.rect);
            if (d.kind == Draw::Kind::Fill) {
                SDL_RenderFillRectF(renderer_, &r);
            } else if (m.identity) {
                SDL_RenderDrawRectF(renderer_, &r);
            } else {
                // A frame pixel wide, as the line is in the frame.
                const float t = std::max(1.0f, m.scale);
                const SDL_FRect sides[4] = {{r.x, r.y, r.w, t}, {r.x, r.y + r.h - t, r.w, t}, {r.x, r.y, t, r.h}, {r.x + r.w - t, r.y, t, r.h}};
                SDL_RenderFillRectsF(renderer_, sides, 4);
            }
            break;
        }
    }
}

SDL_FRect SdlRenderer::frameRectInDrawable() const {
    int dw = frameW_, dh = frameH_;
    if (!offscreen_ && renderer_) SDL_GetRendererOutputSize(renderer_, &dw, &dh);
    if (frameW_ <= 0 || frameH_ <= 0 || dw <= 0 || dh <= 0) return SDL_FRect{0, 0, static_cast<float>(dw), static_cast<float>(dh)};
    if (dw == frameW_ && dh == frameH_) return SDL_FRect{0, 0, static_cast<float>(dw), static_cast<float>(dh)};
    const float scale = std::min(static_cast<float>(dw) / static_cast<float>(frameW_), static_cast<float>(dh) / static_cast<float>(frameH_));
    const float w = std::floor(static_cast<float>(frameW_) * scale), h = std::floor(static_cast<float>(frameH_) * scale);
    return SDL_FRect{std::floor((static_cast<float>(dw) - w) / 2), std::floor((static_cast<float>(dh) - h) / 2), w, h};
}

SDL_FPoint SdlRenderer::drawableToFrame(SDL_FPoint p) const {
    const SDL_FRect r = frameRectInDrawable();
    if (r.w <= 0 || r.h <= 0 || frameW_ <= 0 || frameH_ <= 0) return p;
    return SDL_FPoint{(p.x - r.x) * static_cast<float>(frameW_) / r.w, (p.y - r.y) * static_cast<float>(frameH_) / r.h};
}

// ---- Quads ------------------------------------------------------------------------------------

SDL_Texture* SdlRenderer::textureFor(const engine::Texture& texture, bool& opaque) {
    if (auto it = textures_.find(texture.id()); it != textures_.end()) {
        opaque = it->second.opaque;
        return it->second.texture;
    }
    const engine::Image& image = texture.image();
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) return nullptr;
    SDL_Texture* made = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!made) {
        engine::logLine("renderer: cannot make a texture for '%s': %s", texture.name().c_str(), SDL_GetError());
        textures_[texture.id()] = CachedTexture{nullptr, image.opaque};
        return nullptr;
    }
    // Convert once, here, so every blit later runs in the target's format.
    std::vector<std::uint8_t> converted(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4, format_, converted.data(), image.width * 4);
    SDL_UpdateTexture(made, nullptr, converted.data(), image.width * 4);
    SDL_SetTextureBlendMode(made, image.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (linear_) SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    textures_[texture.id()] = CachedTexture{made, image.opaque};
    opaque = image.opaque;
    return made;
}

void SdlRenderer::forEachTexture(const std::function<void(SDL_Texture*)>& visit) {
    for (auto& [id, cached] : textures_) {
        if (cached.texture) visit(cached.texture);
        for (SDL_Texture* mirrored : cached.mirrored)
            if (mirrored) visit(mirrored);
    }
}

SDL_Texture* SdlRenderer::mirroredFor(const engine::Texture& texture, SDL_RendererFlip flip) {
    auto it = textures_.find(texture.id());
    if (it == textures_.end() || !it->second.texture) return nullptr;
    const bool horizontal = (flip & SDL_FLIP_HORIZONTAL) != 0, vertical = (flip & SDL_FLIP_VERTICAL) != 0;
    SDL_Texture*& made = it->second.mirrored[horizontal && vertical ? 2 : vertical ? 1 : 0];
    if (made) return made;
    const engine::Image& image = texture.image();
    const std::size_t w = static_cast<std::size_t>(image.width), h = static_cast<std::size_t>(image.height);
    std::vector<std::uint32_t> pixels(w * h);
    SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4, format_, pixels.data(), image.width * 4);
    if (vertical)
        for (std::size_t y = 0; y < h / 2; ++y) std::swap_ranges(pixels.begin() + y * w, pixels.begin() + (y + 1) * w, pixels.begin() + (h - 1 - y) * w);
    if (horizontal)
        for (std::size_t y = 0; y < h; ++y) std::reverse(pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
    made = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
    if (!made) return nullptr;
    SDL_UpdateTexture(made, nullptr, pixels.data(), image.width * 4);
    if (linear_) SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    return made;
}

void SdlRenderer::textureReleased(const engine::Texture& texture) {
    auto it = textures_.find(texture.id());
    if (it == textures_.end()) return;
    // The window may still draw the last frame again for a screenshot: keep the pictures until
    // the next frame begins.
    SDL_Texture* const all[] = {it->second.texture, it->second.mirrored[0], it->second.mirrored[1], it->second.mirrored[2]};
    for (SDL_Texture* made : all) {
        if (!made) continue;
        if (offscreen_) SDL_DestroyTexture(made);
        else retired_.push_back(made);
    }
    textures_.erase(it);
}

void SdlRenderer::drawSprite(const engine::SpriteQuad& quad) {
    if (!inFrame_ || !quad.texture || quad.opacity == 0) return;
    bool opaque = false;
    SDL_Texture* texture = textureFor(*quad.texture, opaque);
    if (!texture) return;
    drawQuad(texture, quad.transform, quad.width, quad.height, quad.opacity, quad.flippedX, opaque, quad.texture);
}

// The content rectangle (0, 0)-(w, h), y up, maps to the frame (y down) by
//   x' = a·x + c·y + tx,   y' = H − (b·x + d·y + ty).
// In picture coordinates (u right, v down, v = h − y) the picture's axes land on
//   col1 = (a, −b) per unit of u and col2 = (−c, d) per unit of v.
// When the two are perpendicular the map is a rotation of a (possibly mirrored) scaled
// rectangle, which is exactly what SDL_RenderCopyEx draws: its centre is where the content's
// centre lands, its size the axes' lengths, a negative determinant a horizontal mirror.
void SdlRenderer::drawQuad(SDL_Texture* texture, const engine::AffineTransform& t, float w, float h, std::uint8_t opacity, bool flippedX, bool opaque,
                           const engine::Texture* picture) {
    if (w <= 0 || h <= 0) return;
    const float H = static_cast<float>(frameH_);
    const float sx = std::hypot(t.a, t.b), sy = std::hypot(t.c, t.d);
    if (sx * w < 1e-3f || sy * h < 1e-3f) return;

    const bool blend = !opaque || opacity < 255;
    if (!blend) ++stats_.unblended;
    Draw draw;
    draw.texture = texture;
    draw.blend = blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    draw.color.a = opacity;

    const float dot = -(t.a * t.c + t.b * t.d);  // col1 · col2
    if (std::fabs(dot) <= 1e-4f * sx * sy) {
        const float det = t.a * t.d - t.b * t.c;
        bool mirror = det < 0;
        const float theta = mirror ? std::atan2(t.b, -t.a) : std::atan2(-t.b, t.a);
        if (flippedX) mirror = !mirror;
        const float cx = t.a * w / 2 + t.c * h / 2 + t.tx;
        const float cy = H - (t.b * w / 2 + t.d * h / 2 + t.ty);
        const float dw = sx * w, dh = sy * h;
        const SDL_FRect dst{cx - dw / 2, cy - dh / 2, dw, dh};
        float degrees = theta * 180.0f / kPi;
        if (std::fabs(degrees) < 1e-3f) degrees = 0;
        draw.rect = dst;
        // Software: a half turn and mirrors are a mirrored texture drawn straight (a half turn
        // is both mirrors; a half turn of a left-right mirror, a top-bottom one).
        const bool halfTurn = std::fabs(std::fabs(degrees) - 180.0f) < 1e-3f;
        if (software_ && picture && (mirror || halfTurn) && (degrees == 0 || halfTurn)) {
            const int flip = (mirror != halfTurn ? SDL_FLIP_HORIZONTAL : 0) | (halfTurn ? SDL_FLIP_VERTICAL : 0);
            if (SDL_Texture* mirrored = mirroredFor(*picture, static_cast<SDL_RendererFlip>(flip))) {
                draw.texture = mirrored;
                draw.kind = Draw::Kind::Copy;
                ++stats_.mirroredCopies;
                submit(draw);
                return;
            }
        }
        if (degrees == 0 && !mirror) {
            draw.kind = Draw::Kind::Copy;
            ++stats_.copies;
        } else {
            draw.kind = Draw::Kind::CopyEx;
            draw.angle = degrees;
            draw.flip = mirror ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
            ++stats_.rotatedCopies;
        }
        submit(draw);
        return;
    }

    // A sheared picture: two triangles, UVs inside [0, 1].
    auto corner = [&](float x, float y) { return SDL_FPoint{t.a * x + t.c * y + t.tx, H - (t.b * x + t.d * y + t.ty)}; };
    const SDL_Color color{255, 255, 255, opacity};
    const float u0 = flippedX ? 1.0f : 0.0f, u1 = flippedX ? 0.0f : 1.0f;
    draw.kind = Draw::Kind::Geometry;
    draw.vertices[0] = {corner(0, 0), color, {u0, 1}};
    draw.vertices[1] = {corner(w, 0), color, {u1, 1}};
    draw.vertices[2] = {corner(0, h), color, {u0, 0}};
    draw.vertices[3] = {corner(w, h), color, {u1, 0}};
    submit(draw);
    ++stats_.geometry;
}

// ---- Text -------------------------------------------------------------------------------------

SdlRenderer::CachedText* SdlRenderer::textFor(const std::string& fontPath, float pixelSize, const std::string& text, SDL_Color color) {
    if (text.empty()) return nullptr;
    const std::uint32_t rgb = (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
    TextKey key{fontPath, FontCache::roundedSize(pixelSize), text, rgb};
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastFrame = frameCount_;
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
    return it->second.texture ? &it->second : nullptr;
}

void SdlRenderer::evictOldText() {
    for (auto it = texts_.begin(); it != texts_.end();) {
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
    drawQuad(text->texture, quad.transform, quad.width, quad.height, quad.opacity, false, false);
}

SDL_FPoint SdlRenderer::measure(const std::string& fontPath, float pixelSize, const std::string& text) {
    TTF_Font* font = FontCache::instance().font(fontPath, pixelSize);
    int w = 0, h = 0;
    if (!font) return SDL_FPoint{0.5f * pixelSize * static_cast<float>(text.size()), pixelSize};
    if (text.empty()) return SDL_FPoint{0, static_cast<float>(TTF_FontHeight(font))};
    TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return SDL_FPoint{static_cast<float>(w), static_cast<float>(h)};
}

SDL_FPoint SdlRenderer::drawTextAt(const std::string& fontPath, float pixelSize, const std::string& text, SDL_Color color, float x, float y) {
    if (!inFrame_) return SDL_FPoint{0, 0};
    CachedText* cached = textFor(fontPath, pixelSize, text, color);
    if (!cached) return measure(fontPath, pixelSize, text);
    Draw draw;
    draw.texture = cached->texture;
    draw.color.a = color.a;
    draw.rect = SDL_FRect{x, y, static_cast<float>(cached->w), static_cast<float>(cached->h)};
    submit(draw);
    return SDL_FPoint{draw.rect.w, draw.rect.h};
}

void SdlRenderer::fillRect(const SDL_FRect& rect, SDL_Color color) {
    if (!inFrame_) return;
    Draw draw;
    draw.kind = Draw::Kind::Fill;
    draw.rect = rect;
    draw.color = color;
    draw.blend = color.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    submit(draw);
}

void SdlRenderer::outlineRect(const SDL_FRect& rect, SDL_Color color) {
    if (!inFrame_) return;
    Draw draw;
    draw.kind = Draw::Kind::Outline;
    draw.rect = rect;
    draw.color = color;
    draw.blend = color.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    submit(draw);
}

void SdlRenderer::fillTriangles(const std::vector<SDL_FPoint>& corners, SDL_Color color) {
    if (!inFrame_) return;
    Draw draw;
    draw.kind = Draw::Kind::Geometry;
    draw.color = color;
    draw.blend = color.a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE;
    // One triangle a draw: the fourth corner repeats the third, so the quad's second half is
    // empty.
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        for (int k = 0; k < 4; ++k) draw.vertices[k] = SDL_Vertex{corners[i + static_cast<std::size_t>(std::min(k, 2))], color, SDL_FPoint{0, 0}};
        submit(draw);
    }
}

// ---- Screenshots ------------------------------------------------------------------------------

bool SdlRenderer::saveScreenshot(const std::string& path, std::string& error) {
    if (!haveFrame_ || !renderer_) {
        error = "no frame has been drawn yet";
        return false;
    }
    if (offscreen_) {
        if (IMG_SavePNG(surface_, path.c_str()) != 0) {
            error = std::string("cannot write '") + path + "': " + IMG_GetError();
            return false;
        }
        return true;
    }
    return saveWindowScreenshot(path, error);
}

// The last frame drawn once more, 1:1 into a texture of the frame's size (made for the shot
// only), read back and written.
bool SdlRenderer::saveWindowScreenshot(const std::string& path, std::string& error) {
    SDL_Texture* target = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, frameW_, frameH_);
    SDL_Surface* shot = target ? SDL_CreateRGBSurfaceWithFormat(0, frameW_, frameH_, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (!target || !shot) {
        error = std::string("cannot make a frame for the screenshot: ") + SDL_GetError();
        if (target) SDL_DestroyTexture(target);
        return false;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (const Draw& draw : draws_) emit(draw, Mapping{});
    const int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
    SDL_SetRenderTarget(renderer_, previous);
    SDL_DestroyTexture(target);
    bool ok = read == 0;
    if (!ok) error = std::string("cannot read the frame: ") + SDL_GetError();
    if (ok && IMG_SavePNG(shot, path.c_str()) != 0) {
        error = std::string("cannot write '") + path + "': " + IMG_GetError();
        ok = false;
    }
    SDL_FreeSurface(shot);
    return ok;
}

std::shared_ptr<engine::RenderBackend> createOffscreenRenderer() { return SdlRenderer::createOffscreen(); }

}  // namespace sdl
