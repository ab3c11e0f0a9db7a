#pragma once
// Decoded pictures by file name. The cache holds one reference to each texture it has
// decoded; `removeUnusedTextures` drops every texture that only the cache still holds.

#include <cstddef>
#include <map>
#include <string>

#include "Ref.h"
#include "Texture.h"

namespace engine {

class TextureCache {
public:
    // The texture for `name` (a file under the resource root), decoding it on first use.
    // nullptr when the file cannot be decoded; that is logged once per name and attempt.
    Texture* addImage(const std::string& name);
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t textureCount() const { return textures_.size(); }
    bool contains(const std::string& name) const { return textures_.count(name) != 0; }

private:
    std::map<std::string, Ref<Texture>> textures_;
};

}  // namespace engine
