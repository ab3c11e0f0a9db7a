// Picture loading on any bytes: the structure check, then SDL_image.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Platform.h"
#include "platform/sdl/SdlPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Image image;
    std::string error;
    if (sdl::decodeImageBytes(std::string_view(reinterpret_cast<const char*>(data), size), image, error)) {
        if (image.width <= 0 || image.height <= 0 ||
            image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
            std::abort();
    } else if (error.empty()) {
        std::abort();  // a refusal says why
    }
    return 0;
}
