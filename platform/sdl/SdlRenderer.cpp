// Drawing on SDL_Renderer: creation, frames and their mapping to the window, screenshots.
// Elsewhere: textures and quads (SdlRendererQuads.cpp), text pictures (SdlRendererText.cpp).

#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "platform/sdl/SdlPlatform.h"

namespace sdl {

namespace {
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
            else
                SDL_RenderCopyExF(renderer_, d.texture, nullptr, &dst, d.angle, nullptr, d.flip);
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
