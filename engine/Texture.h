#pragma once
// A decoded picture, shared by every sprite that shows it. Its size is the file's own.

#include <cstdint>
#include <memory>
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
    bool isPlaceholder() const { return placeholder_; }
    const std::string& name() const { return name_; }
    Size size() const { return Size(static_cast<float>(image_.width), static_cast<float>(image_.height)); }
    const Image& image() const { return image_; }
    std::uint64_t id() const { return id_; }  // unique for the life of the process

protected:
    ~Texture() override;

private:
    std::string name_;
    Image image_;
    std::uint64_t id_;
    bool placeholder_;
};

}  // namespace engine
