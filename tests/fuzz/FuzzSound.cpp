// The look at a sound file's frames on any bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sdl/SoundCheck.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::expectShortPrintable(sdl::checkSound(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
