#include "TextureCache.h"

#include "Log.h"
#include "Platform.h"

namespace engine {

Texture* TextureCache::addImage(const std::string& name) {
    const auto found = textures_.find(name);
    if (found != textures_.end()) return found->second.get();
    Image image;
    std::string error;
    if (!imageDecoder().decode(resourcePath(name), image, error)) {
        logLine("texture: cannot load '%s': %s", name.c_str(), error.c_str());
        return nullptr;
    }
    auto* texture = new Texture(name, std::move(image));
    textures_.emplace(name, Ref<Texture>::adopt(texture));
    return texture;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) it = textures_.erase(it);
        else ++it;
    }
}

// Sprites that show a texture keep it; only the cache's references go.
void TextureCache::removeAllTextures() {
    std::map<std::string, Ref<Texture>> dying;
    dying.swap(textures_);
}

}  // namespace engine
