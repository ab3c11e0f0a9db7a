#pragma once
// A look at an MP3 file's frames before SDL_mixer decodes it. A cut MP3 still decodes — it
// just stops early, and the decoder says so on stderr, if at all — so a sound that was cut
// short would pass unnoticed. The walk follows the MPEG audio frames (Layer III) from the
// first to the last: one that runs past the end of the file, or a stream shorter than its
// Xing/Info header says, is a truncated file. Bytes that are not an MP3 stream are left to
// SDL_mixer.

#include <string>
#include <string_view>

namespace sdl {

// "" when nothing is wrong (or the bytes are no MP3 this walk knows); else what is.
std::string checkSound(std::string_view bytes);

}  // namespace sdl
