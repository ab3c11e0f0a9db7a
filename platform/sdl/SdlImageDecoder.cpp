// Image decoding with SDL_image: PNG and JPEG files (no other format) to 8-bit RGBA rows from the top.
// Needs no display and no SDL_Init. The file is read whole and its structure looked at first
// (PictureCheck.h), so a cut or damaged picture is refused with a reason. Here: decoding only;
// textures are the renderer's (SdlRendererQuads.cpp).

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>

#include "platform/sdl/PictureCheck.h"
#include "platform/sdl/SdlPlatform.h"

namespace sdl {
namespace {

// Far beyond any picture of the game (the largest is 1136 x 640); a header that claims more is
// not decoded, so a small file cannot ask for gigabytes of pixels.
constexpr int kMaxPictureSide = 8192;
constexpr long long kMaxPicturePixels = 4096LL * 4096;

class SdlImageDecoder : public engine::ImageDecoder {
public:
    bool decode(const std::string& path, engine::Image& out, std::string& error) override {
        std::string bytes;
        if (!readImageFile(path, bytes, error)) return false;
        return decodeImageBytes(bytes, out, error);
    }
    // The file's structure and header only: what decode would refuse, it refuses too.
    bool probe(const std::string& path, engine::Image& out, std::string& error) override {
        std::string bytes;
        if (!readImageFile(path, bytes, error)) return false;
        return checkImageBytes(bytes, out, error);
    }
};

}  // namespace

// SDL and SDL_image fill some of their state on first use, without a lock: SDL's CPU features
// and SIMD alignment (asked for by every surface SDL_image allocates), the blitter's copy of
// those features, SDL_image's codec libraries. Two picture-decoding workers arriving first at
// once can leave a half-filled CPU mask for the rest of the process (seen: no SSE2, so SDL has
// no audio converter and every mono sound effect fails to load). So it is all filled here,
// once, on the thread that makes the decoder, before any worker exists.
void settleLibraryState() {
    static std::once_flag once;
    std::call_once(once, [] {
        (void)SDL_SIMDGetAlignment();
        (void)IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        // A colour-modulated blit is the one that reaches the blitter's feature cache.
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        if (from && to) {
            SDL_SetSurfaceColorMod(from, 128, 128, 128);
            SDL_BlitSurface(from, nullptr, to, nullptr);
        }
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
    });
}

bool readImageFile(const std::string& path, std::string& bytes, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    char buffer[65536];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, count);
    const bool failed = std::ferror(in) != 0;
    const int code = errno;
    std::fclose(in);
    if (failed) error = "cannot read '" + path + "': " + std::strerror(code);
    return !failed;
}

namespace {

// The look before a decode: the structure, the size limits. On success `out` holds the size.
bool checkBytes(std::string_view bytes, PictureCheck& check, engine::Image& out, std::string& error) {
    check = checkPicture(bytes);
    if (!check.ok) {
        error = "the file is " + check.problem;
        out.width = check.width;  // what the header says, for a stand-in of the right size
        out.height = check.height;
        return false;
    }
    if (check.width > kMaxPictureSide || check.height > kMaxPictureSide ||
        static_cast<long long>(check.width) * check.height > kMaxPicturePixels) {
        error = "the picture is " + std::to_string(check.width) + " x " + std::to_string(check.height) +
                " pixels, larger than any picture of the game";
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "the file is too large";
        return false;
    }
    out.width = check.width;
    out.height = check.height;
    return true;
}

}  // namespace

bool checkImageBytes(std::string_view bytes, engine::Image& out, std::string& error) {
    PictureCheck check;
    out.rgba.clear();
    return checkBytes(bytes, check, out, error);
}

bool decodeImageBytes(std::string_view bytes, engine::Image& out, std::string& error) {
    settleLibraryState();  // done already when the decoder was made; here for direct callers
    PictureCheck check;
    if (!checkBytes(bytes, check, out, error)) return false;
    // Only the two formats the game ships are decoded: SDL_image would try a dozen others.
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = nullptr;
    if (memory) loaded = check.format == PictureFormat::Png ? IMG_LoadPNG_RW(memory) : IMG_LoadJPG_RW(memory);
    if (memory) SDL_RWclose(memory);
    if (!loaded) {
        error = std::string("the file cannot be decoded: ") + IMG_GetError();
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

std::shared_ptr<engine::ImageDecoder> createImageDecoder() {
    settleLibraryState();  // the decoder's workers start later; see above
    return std::make_shared<SdlImageDecoder>();
}

}  // namespace sdl
