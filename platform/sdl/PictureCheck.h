#pragma once
// A look at a PNG or JPEG file's structure before it is decoded. The decoders take a cut or
// damaged file quietly: libjpeg draws the missing half of a JPEG grey and calls it a success,
// libpng prints its complaint on stderr. This walk finds what they would pass over — a file
// that ends inside its data, a chunk whose CRC does not match, a marker where none can be — so
// the picture can be reported and shown as a placeholder instead.

#include <cstdint>
#include <string>
#include <string_view>

namespace sdl {

enum class PictureFormat {
    Other,
    Png,
    Jpeg,
};

struct PictureCheck {
    PictureFormat format = PictureFormat::Other;
    bool ok = true;       // nothing wrong found (for bytes that are neither PNG nor JPEG: false)
    std::string problem;  // when not ok: "truncated: ...", "corrupt: ..."
    int width = 0;        // from the header, when it could be read; else 0
    int height = 0;
};

PictureCheck checkPicture(std::string_view bytes);

}  // namespace sdl
