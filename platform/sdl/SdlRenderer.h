#pragma once
// The drawing backend on SDL_Renderer, for the window and for offscreen frames.
//
// Each quad is drawn with its node's full transform, opacity and flip. Transforms that keep
// right angles (any scale along the picture's own axes, rotation, mirroring) go through
// SDL_RenderCopy / SDL_RenderCopyEx; only the rest (a non-uniform scale under a rotation, which
// shears) goes through SDL_RenderGeometry, which costs far more on the software renderer.
// There a mirrored picture (a flipped sprite, the sea's mirrored copies) is drawn with a plain
// copy from a mirrored texture made once, since SDL_RenderCopyEx would allocate, clear and fill
// a mirrored copy of the whole picture on every draw.
// Pictures without transparency are drawn with blending off while fully opaque; textures are
// made in the target's own pixel format so blits need no conversion. Text is rendered by
// SDL_ttf into a texture once per (font, size, text, colour) and reused while it is drawn.
//
// A frame is drawn into a surface (offscreen: a software renderer on a surface) or straight
// into the window's back buffer (window): every quad is mapped from frame pixels to the
// window's drawable pixels, scaled with the aspect kept and centred (1:1 when the sizes
// match, as they do in a window of the asked size; letterboxed in full screen, in a resized
// window, on HiDPI), and clipped to the frame's rectangle there. No full-frame texture is
// drawn and copied again. The window keeps a list of the last frame's draws instead, so
// `saveScreenshot` can draw that frame once more into a texture of the frame's size and write
// it as the game drew it, overlays included; offscreen it writes the surface.
//
// Here: frames, screenshots (SdlRenderer.cpp); textures, quads, filled shapes
// (SdlRendererQuads.cpp); text pictures (SdlRendererText.cpp). Elsewhere: the window and its
// pacing (host/desktop/WindowPlatform.cpp), what the overlays show (host/desktop/Overlays.h).

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/Platform.h"

namespace sdl {

class SdlRenderer : public engine::RenderBackend {
public:
    // A software renderer drawing into a surface sized by each beginFrame. Needs no display.
    static std::shared_ptr<SdlRenderer> createOffscreen();
    // A renderer on `window` (accelerated when available, else software). Null with a reason.
    static std::shared_ptr<SdlRenderer> createForWindow(SDL_Window* window, bool vsync, std::string& error);
    ~SdlRenderer() override;
    // Frees every SDL object (before the window and SDL go away); the renderer then draws
    // nothing. The destructor does the same.
    void shutdown();

    // False makes the director skip the coming frame's drawing (a window running faster than
    // the clock draws only now and then); true again by default.
    void setDrawsFrames(bool draws) { drawsFrames_ = draws; }
    bool wantsFrame() const override { return drawsFrames_; }
    void beginFrame(engine::Size windowPixels) override;
    void drawSprite(const engine::SpriteQuad& quad) override;
    void drawText(const engine::TextQuad& quad) override;
    void endFrame() override;
    bool saveScreenshot(const std::string& path, std::string& error) override;
    void textureReleased(const engine::Texture& texture) override;

    // Called at the end of every frame, before it is kept or presented, to draw over it
    // (the overlays). Draws in frame pixels, origin top left.
    void setOverlayHook(std::function<void(SdlRenderer&)> hook) { overlayHook_ = std::move(hook); }
    // Window only: shows the last frame the game drew once more, with the overlays drawn
    // afresh over it (for a window whose game has stopped drawing, as in the background).
    void presentAgain();

    // ---- For the overlays and the window (frame pixels, origin top left) -----------------------
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    int frameWidth() const { return frameW_; }
    int frameHeight() const { return frameH_; }
    bool vsync() const { return vsync_; }
    const char* driverName() const;
    void fillRect(const SDL_FRect& rect, SDL_Color color);
    void outlineRect(const SDL_FRect& rect, SDL_Color color);
    // Filled triangles, three corners each (a count that is not a multiple of three drops the
    // rest), blended by `color`'s alpha.
    void fillTriangles(const std::vector<SDL_FPoint>& corners, SDL_Color color);
    // Draws one line of text with its top-left corner at (x, y); returns its size.
    SDL_FPoint drawTextAt(const std::string& fontPath, float pixelSize, const std::string& text, SDL_Color color, float x, float y);
    SDL_FPoint measure(const std::string& fontPath, float pixelSize, const std::string& text);
    // Where the frame lies in the window's drawable pixels (window only; the whole drawable
    // offscreen). Input in drawable pixels maps back with `drawableToFrame`.
    SDL_FRect frameRectInDrawable() const;
    SDL_FPoint drawableToFrame(SDL_FPoint drawable) const;

    // Counters for tests and the benchmark, since the last beginFrame: quads drawn by each
    // path (a plain copy, a plain copy of a mirrored texture, a turned or mirrored copy, two
    // triangles), quads drawn with blending off, labels drawn and text pictures made.
    struct Stats {
        int copies = 0, mirroredCopies = 0, rotatedCopies = 0, geometry = 0, unblended = 0, texts = 0, textRenders = 0;
    };
    const Stats& stats() const { return stats_; }
    std::size_t textureCount() const { return textures_.size(); }
    std::uint64_t presentedFrames() const { return presented_; }

private:
    SdlRenderer() = default;
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
        // Software renderer: the picture mirrored left-right, top-bottom and both, made when
        // first drawn so (SDL_RenderCopyEx would build a mirrored copy for every draw).
        SDL_Texture* mirrored[3] = {nullptr, nullptr, nullptr};
    };
    struct CachedText {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        std::uint64_t lastFrame = 0;
    };
    using TextKey = std::tuple<std::string, int, std::string, std::uint32_t>;

    bool ensureOffscreenSurface(int w, int h);
    SDL_Texture* textureFor(const engine::Texture& texture, bool& opaque);
    // `flip` (not none) of the picture as a texture of its own; null when it cannot be made.
    SDL_Texture* mirroredFor(const engine::Texture& texture, SDL_RendererFlip flip);
    void drawQuad(SDL_Texture* texture, const engine::AffineTransform& toWindow, float w, float h, std::uint8_t opacity, bool flippedX, bool opaque,
                  const engine::Texture* picture = nullptr);
    void forEachTexture(const std::function<void(SDL_Texture*)>& visit);
    CachedText* textFor(const std::string& fontPath, float pixelSize, const std::string& text, SDL_Color color);
    void dropTextures();
    void evictOldText();

    // One draw of a frame, in frame pixels (origin top left): what a screenshot draws again.
    struct Draw {
        enum class Kind {
            Copy,
            CopyEx,
            Geometry,
            Fill,
            Outline,
        } kind = Kind::Copy;
        SDL_Texture* texture = nullptr;
        SDL_FRect rect{};
        double angle = 0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Color color{255, 255, 255, 255};  // alpha: the texture's alpha mod
        SDL_Vertex vertices[4]{};
    };
    // Frame pixels to the pixels drawn into: identity offscreen and when the window's drawable
    // is the frame's size, else the letterboxed frame rectangle.
    struct Mapping {
        float scale = 1, x = 0, y = 0;
        bool identity = true;
        SDL_FRect rect(const SDL_FRect& r) const { return identity ? r : SDL_FRect{x + r.x * scale, y + r.y * scale, r.w * scale, r.h * scale}; }
        SDL_FPoint point(SDL_FPoint p) const { return identity ? p : SDL_FPoint{x + p.x * scale, y + p.y * scale}; }
    };
    void mapToDrawable();           // mapping_ and the clip for the window's drawable now
    void submit(const Draw& draw);  // draws now, and keeps it for a screenshot (window)
    // A fill or an outline of `rect`, blended when `color` is not opaque.
    void submitShape(Draw::Kind kind, const SDL_FRect& rect, SDL_Color color);
    void emit(const Draw& draw, const Mapping& mapping);
    bool saveWindowScreenshot(const std::string& path, std::string& error);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;     // offscreen frame
    Mapping mapping_;                    // of the frame being drawn
    std::vector<Draw> draws_;            // the last frame's (window)
    std::size_t gameDraws_ = 0;          // how many of them the game drew (the overlays' follow)
    std::vector<SDL_Texture*> retired_;  // released while the last frame may still be drawn again
    bool offscreen_ = false;
    bool vsync_ = false;
    bool smooth_ = false;    // a GPU renderer: pictures can be filtered cheaply
    bool software_ = false;  // SDL's software renderer, window or offscreen
    bool linear_ = false;    // textures are filtered now (the window scales the frame)
    bool inFrame_ = false;
    bool haveFrame_ = false;
    std::uint32_t format_ = SDL_PIXELFORMAT_ARGB8888;
    int frameW_ = 0, frameH_ = 0;
    std::uint64_t frameCount_ = 0;
    std::uint64_t presented_ = 0;
    bool drawsFrames_ = true;
    std::unordered_map<std::uint64_t, CachedTexture> textures_;
    std::map<TextKey, CachedText> texts_;
    std::function<void(SdlRenderer&)> overlayHook_;
    Stats stats_;
};

}  // namespace sdl
