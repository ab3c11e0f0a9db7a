// Image decoding with SDL_image: PNG and JPEG files to 8-bit RGBA rows from the top.
// Needs no display and no SDL_Init. Here: decoding only; textures are SdlRenderer.cpp's.

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/sdl/SdlPlatform.h"

namespace sdl {
namespace {

class SdlImageDecoder : public engine::ImageDecoder {
public:
    SdlImageDecoder() {
        // Loads the codec libraries up front; IMG_Load would otherwise do it on first use.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    }

    bool decode(const std::string& path, engine::Image& out, std::string& error) override {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded) {
            error = IMG_GetError();
            return false;
        }
        // A picture that loads as RGBA already (PNGs with alpha) is copied out once, as it is.
        const bool asIs = loaded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_HasColorKey(loaded);
        SDL_Surface* rgba = asIs ? loaded : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        if (rgba != loaded) SDL_FreeSurface(loaded);
        if (!rgba) {
            error = std::string("cannot convert to RGBA: ") + SDL_GetError();
            return false;
        }
        out.width = rgba->w;
        out.height = rgba->h;
        const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
        SDL_LockSurface(rgba);
        const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
        if (static_cast<std::size_t>(rgba->pitch) == rowBytes) {
            out.rgba.assign(src, src + rowBytes * static_cast<std::size_t>(rgba->h));
        } else {
            out.rgba.clear();
            out.rgba.reserve(rowBytes * static_cast<std::size_t>(rgba->h));
            for (int y = 0; y < rgba->h; ++y) {
                const std::uint8_t* row = src + static_cast<std::ptrdiff_t>(rgba->pitch) * y;
                out.rgba.insert(out.rgba.end(), row, row + rowBytes);
            }
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
        out.opaque = true;
        for (std::size_t i = 3; i < out.rgba.size(); i += 4) {
            if (out.rgba[i] != 255) {
                out.opaque = false;
                break;
            }
        }
        return true;
    }
};

}  // namespace

std::shared_ptr<engine::ImageDecoder> createImageDecoder() { return std::make_shared<SdlImageDecoder>(); }

}  // namespace sdl
