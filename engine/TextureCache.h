#pragma once
// Decoded pictures by file name. The cache holds one reference to each texture it has
// decoded; `removeUnusedTextures` drops every texture that only the cache still holds.
//
// `prefetch` decodes pictures ahead on worker threads (the host does so for the game's pictures
// while the rest of start-up runs, the first screen's first); `addImage` then takes the decoded
// pixels instead of reading the file itself: it waits for a worker that is decoding the picture,
// and decodes one that no worker has started on the spot, so asking is never slower than not
// decoding ahead at all. What the game sees is
// the same either way: sizes, and a file that cannot be decoded logged when it is asked for.

#include <cstddef>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Ref.h"
#include "Texture.h"

namespace engine {

class ImageDecoder;

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture for `name` (a file under the resource root), decoding it on first use.
    // nullptr when the file cannot be decoded; that is logged once per name and attempt.
    Texture* addImage(const std::string& name);
    // Starts decoding `names` (files under the resource root) with `decoder` on up to
    // `threads` worker threads; names already cached or on the way are skipped. The decoder
    // must be safe to call from several threads at once.
    void prefetch(const std::vector<std::string>& names, std::shared_ptr<ImageDecoder> decoder, unsigned threads = 0);
    // Pictures decoded ahead and not asked for yet are kept (they are no textures yet).
    void removeUnusedTextures();
    // Also forgets what was decoded ahead: pictures not started are not decoded any more, and
    // the ones being decoded are waited for.
    void removeAllTextures();
    std::size_t textureCount() const { return textures_.size(); }
    bool contains(const std::string& name) const { return textures_.count(name) != 0; }
    bool isPrefetching(const std::string& name) const { return pending_.count(name) != 0; }

private:
    struct Batch;
    struct Pending {
        std::shared_ptr<Batch> batch;
        std::size_t index = 0;  // the job in the batch
    };
    void dropPending();  // stops what has not started and waits for the workers

    std::map<std::string, Ref<Texture>> textures_;
    std::map<std::string, Pending> pending_;
    std::vector<std::shared_ptr<Batch>> batches_;
    std::vector<std::thread> workers_;
};

}  // namespace engine
