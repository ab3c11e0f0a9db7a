#pragma once
// Every seam a backend implements, in one header. The core knows no platform: the host builds
// one set of backends at start-up and installs them with `installPlatform`. Whatever is not
// installed falls back to a null backend that does nothing and never fails, so the game
// always runs.
//
// Here: the seams, the null backends (Platform.cpp) and the resource root.
// The backends, by seam (both hosts install the same image and font backends, so sprite and
// label sizes are the files' own everywhere):
//   ImageDecoder       platform/sdl: SDL_image
//   FontBackend        platform/sdl: SDL_ttf
//   RenderBackend      platform/sdl: on the window (host/desktop/WindowPlatform.cpp), or offscreen
//                      for headless screenshots only (host/headless/OffscreenRenderer.h); else null
//   AudioBackend       platform/sdl: SDL_mixer in a window; null headless, where the trace
//                      shows what was played (engine/Audio.cpp)
//   MessageBoxBackend  null on both hosts: the window's overlay reads the engine's queue of
//                      boxes itself (host/desktop/Overlays.cpp), headless the script dismisses them
// The engine's side of each seam: TextureCache, Label, Director (drawing), AudioEngine,
// MessageBox.h.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Geometry.h"

namespace engine {

class Texture;

// ---- Images -------------------------------------------------------------------------------
// Decoded pixels, 8-bit RGBA, rows from the top, `width * height * 4` bytes.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool opaque = false;  // every alpha is 255: the renderer may draw it with blending off
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Decodes the file at `path`. On failure returns false and says why in `error`. May be
    // called from several threads at once (TextureCache::prefetch).
    virtual bool decode(const std::string& path, Image& out, std::string& error) = 0;
    // What `decode` would say about the file, without its pixels where the backend can tell
    // that much from the file's header and structure: on success `out` holds the size only
    // (no pixels). This default decodes and drops the pixels.
    virtual bool probe(const std::string& path, Image& out, std::string& error) {
        const bool ok = decode(path, out, error);
        out.rgba.clear();
        out.rgba.shrink_to_fit();
        return ok;
    }
};

// ---- Text ---------------------------------------------------------------------------------
class FontBackend {
public:
    virtual ~FontBackend() = default;
    // Size in pixels of `text` set in the TrueType font at `path` at `pointSize`.
    // An unreadable font gives an estimate (and logs once); never fails.
    virtual Size measureText(const std::string& path, float pointSize, const std::string& text) = 0;
};

// ---- Drawing ------------------------------------------------------------------------------
// One textured quad: the rectangle (0, 0)-(width, height) of a node's content space, mapped
// to window pixels (origin bottom left) by `transform`.
struct SpriteQuad {
    const Texture* texture = nullptr;
    AffineTransform transform;
    float width = 0, height = 0;
    std::uint8_t opacity = 255;
    bool flippedX = false;
};

struct TextQuad {
    std::string fontPath;
    float pointSize = 0;
    std::string text;
    Color3B color;
    AffineTransform transform;
    float width = 0, height = 0;
    std::uint8_t opacity = 255;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // False when the coming frame would be drawn nowhere (headless with no screenshot due):
    // the director then skips drawing altogether, the walk of the tree included.
    virtual bool wantsFrame() const { return true; }
    virtual void beginFrame(Size windowPixels) = 0;
    virtual void drawSprite(const SpriteQuad& quad) = 0;
    virtual void drawText(const TextQuad& quad) = 0;
    virtual void endFrame() = 0;  // presents (window) or keeps the frame (offscreen)
    // Writes the last finished frame as PNG. False with a reason when it cannot.
    virtual bool saveScreenshot(const std::string& path, std::string& error) = 0;
    // A texture is going away; drop whatever the backend built for it.
    virtual void textureReleased(const Texture& texture) { (void)texture; }
};

// ---- Sound --------------------------------------------------------------------------------
struct EffectParams {
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

// What the engine asks of a sound device. Paths are full paths; `name` is the file name the
// game asked for (what traces show).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& name, const std::string& path, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void playEffect(const std::string& name, const std::string& path, const EffectParams& params) = 0;
    virtual void stopAllEffects() = 0;
};

// ---- Message boxes ------------------------------------------------------------------------
// Shows a box over the game; never blocks. The engine keeps the queue of open boxes
// (MessageBox.h) and tells the backend which one is on top.
class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    virtual void shown(const std::string& title, const std::string& text) = 0;
    virtual void dismissed() {}
};

struct PlatformBackends {
    std::shared_ptr<ImageDecoder> images;
    std::shared_ptr<FontBackend> fonts;
    std::shared_ptr<RenderBackend> renderer;
    std::shared_ptr<AudioBackend> audio;
    std::shared_ptr<MessageBoxBackend> messageBoxes;
};

// Installs the backends (null members mean "keep the backend in force").
void installPlatform(const PlatformBackends& backends);
// Every seam back on its null backend, as in a fresh process. The resource root is kept.
void installNullPlatform();
// The backends in force; never null.
ImageDecoder& imageDecoder();
FontBackend& fontBackend();
RenderBackend& renderBackend();
bool hasRenderBackend();  // false while only the null renderer is installed
AudioBackend& audioBackend();
MessageBoxBackend& messageBoxBackend();

// ---- Resources ----------------------------------------------------------------------------
// Where the game's named files live. `resourcePath("fonts/Britannic Bold.ttf")` joins the
// root and the name; names are the game's own constants, never outside input.
void setResourceRoot(const std::string& directory);
const std::string& resourceRoot();
std::string resourcePath(const std::string& name);

}  // namespace engine
