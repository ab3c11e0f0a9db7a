#pragma once
// A decoded picture, shared by every sprite that shows it. Its size is the file's own.
//
// A texture may also stand for a picture whose pixels are not decoded yet (TextureCache.h:
// headless runs draw only the frames a screenshot wants): its size comes from the file's
// header, and the pixels are decoded from the file the first time `image()` is asked, which
// only a renderer drawing it does. A picture that fails then is logged once for the run and
// becomes the placeholder of its size.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Geometry.h"
#include "Platform.h"
#include "Ref.h"

namespace engine {

class Texture : public RefCounted {
public:
    // Takes the decoded image; `name` is the file name the game asked for. A placeholder stands
    // in for a picture that could not be loaded (TextureCache.h).
    Texture(std::string name, Image image, bool placeholder = false);
    // Pixels decoded from `path` by the installed image decoder when first asked for; `size`
    // is the file's own. A failure is logged unless `failed` (the names logged already, shared
    // with the cache) holds the name.
    Texture(std::string name, std::string path, Size size, std::shared_ptr<std::set<std::string>> failed);
    bool isPlaceholder() const { return placeholder_; }
    const std::string& name() const { return name_; }
    Size size() const { return size_; }
    // The pixels; decodes them first for a texture made from a path.
    const Image& image() const;
    bool hasPixels() const { return path_.empty(); }
    std::uint64_t id() const { return id_; }  // unique for the life of the process

    // Squares of 16 pixels, magenta and dark grey, of `size` (at least 1 x 1): unmistakably not
    // part of the game's art.
    static Image checkerboard(Size size);

protected:
    ~Texture() override;

private:
    std::string name_;
    mutable Image image_;
    mutable std::string path_;  // until the pixels are decoded
    std::shared_ptr<std::set<std::string>> failed_;
    Size size_;
    std::uint64_t id_;
    mutable bool placeholder_;
};

}  // namespace engine
