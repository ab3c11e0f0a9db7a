#include "TextureCache.h"

#include <algorithm>
#include <atomic>

#include "Log.h"
#include "Platform.h"

namespace engine {

struct TextureCache::Decoded {
    bool ok = false;
    Image image;
    std::string error;
};

TextureCache::~TextureCache() { dropPending(); }

Texture* TextureCache::addImage(const std::string& name) {
    const auto found = textures_.find(name);
    if (found != textures_.end()) return found->second.get();
    const std::string path = resourcePath(name);
    Image image;
    std::string error;
    bool ok = false;
    bool decoded = false;
    if (const auto ahead = pending_.find(name); ahead != pending_.end()) {
        // Decoded ahead from the same file: take its pixels (or its error), in this place.
        if (ahead->second.path == path) {
            std::shared_ptr<Decoded> result = ahead->second.result.get();
            ok = result->ok;
            image = std::move(result->image);
            error = std::move(result->error);
            decoded = true;
        }
        pending_.erase(ahead);
        if (pending_.empty()) dropPending();  // every worker is done: join them
    }
    if (!decoded) ok = imageDecoder().decode(path, image, error);
    if (!ok) {
        logLine("texture: cannot load '%s': %s", name.c_str(), error.c_str());
        return nullptr;
    }
    auto* texture = new Texture(name, std::move(image));
    textures_.emplace(name, Ref<Texture>::adopt(texture));
    return texture;
}

void TextureCache::prefetch(const std::vector<std::string>& names, std::shared_ptr<ImageDecoder> decoder, unsigned threads) {
    if (!decoder) return;
    struct Job {
        std::string path;
        std::promise<std::shared_ptr<Decoded>> promise;
    };
    auto jobs = std::make_shared<std::vector<Job>>();
    for (const std::string& name : names) {
        if (textures_.count(name) || pending_.count(name)) continue;
        Job& job = jobs->emplace_back();
        job.path = resourcePath(name);
        pending_[name] = Pending{job.path, job.promise.get_future().share()};
    }
    if (jobs->empty()) return;
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(jobs->size()));
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    for (unsigned i = 0; i < threads; ++i) {
        workers_.emplace_back([jobs, next, decoder] {
            for (std::size_t j; (j = (*next)++) < jobs->size();) {
                auto result = std::make_shared<Decoded>();
                result->ok = decoder->decode((*jobs)[j].path, result->image, result->error);
                (*jobs)[j].promise.set_value(std::move(result));
            }
        });
    }
}

void TextureCache::dropPending() {
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    pending_.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1) it = textures_.erase(it);
        else ++it;
    }
}

// Sprites that show a texture keep it; only the cache's references go.
void TextureCache::removeAllTextures() {
    dropPending();
    std::map<std::string, Ref<Texture>> dying;
    dying.swap(textures_);
}

}  // namespace engine
