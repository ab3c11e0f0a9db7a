/*
 * Holds a picture's pixels, or the path to decode them from on first use. A non-empty path means
 * the pixels are still to come; image() clears it and ends with either the decoded picture or a
 * checkerboard, so the size given at construction holds throughout.
 */
#include "Texture.h"

#include <algorithm>
#include <utility>

#include "Log.h"

namespace engine {
namespace {
std::uint64_t g_nextTextureId = 1;
}  // namespace

// The size is read from the member image_, not the moved-from parameter; this relies on image_
// being declared before size_.
Texture::Texture(std::string name, Image image, bool placeholder)
    : name_(std::move(name)),
      image_(std::move(image)),
      size_(static_cast<float>(image_.width), static_cast<float>(image_.height)),
      id_(g_nextTextureId++),
      placeholder_(placeholder) {}

Texture::Texture(std::string name, std::string path, Size size, std::shared_ptr<std::set<std::string>> failed)
    : name_(std::move(name)), path_(std::move(path)), failed_(std::move(failed)), size_(size), id_(g_nextTextureId++), placeholder_(false) {}

// Tells the renderer while the members are still intact, so it can look up what it keeps for this
// texture.
Texture::~Texture() { renderBackend().textureReleased(*this); }

const Image& Texture::image() const {
    if (path_.empty()) return image_;
    std::string error;
    Image decoded;
    const bool ok = imageDecoder().decode(path_, decoded, error);
    // Cleared whatever the outcome, so a broken file is decoded once and later calls return the
    // stored image.
    path_.clear();
    // The header promised this size; pixels of another size would not fit the sprites made
    // from it.
    if (ok && decoded.width == static_cast<int>(size_.width) && decoded.height == static_cast<int>(size_.height)) {
        image_ = std::move(decoded);
        return image_;
    }
    if (ok) error = "its pixels are " + std::to_string(decoded.width) + " x " + std::to_string(decoded.height) + ", not the size its header gave";
    // insert() reports true for a new name only, so a name the cache has already logged stays
    // quiet.
    if (!failed_ || failed_->insert(name_).second)
        logLine("texture: cannot load '%s': %s; a placeholder stands in", name_.c_str(), error.c_str());
    image_ = checkerboard(size_);
    placeholder_ = true;
    return image_;
}

Image Texture::checkerboard(Size size) {
    Image image;
    // Sizes are cut to whole pixels, then raised to 1: 0.5 becomes 0, then 1.
    image.width = std::max(1, static_cast<int>(size.width));
    image.height = std::max(1, static_cast<int>(size.height));
    image.opaque = true;
    image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    std::uint8_t* p = image.rgba.data();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x, p += 4) {
            // Squares alternate by the parity of column plus row: x 16, y 0 gives 1, grey; x 16, y
            // 16 gives 2, magenta.
            const bool magenta = ((x / 16) + (y / 16)) % 2 == 0;
            p[0] = magenta ? 255 : 48;
            p[1] = magenta ? 0 : 48;
            p[2] = magenta ? 255 : 48;
            p[3] = 255;
        }
    return image;
}

}  // namespace engine
