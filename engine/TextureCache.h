#pragma once
// Decoded pictures by file name. The cache holds one reference to each texture it has
// decoded; `removeUnusedTextures` drops every texture that only the cache still holds.
//
// `prefetch` decodes pictures ahead on worker threads (the host does so for the first screen's
// pictures while the rest of start-up runs, and for the rest of the game's once the first frame
// is shown); `addImage` then takes the decoded pixels instead of reading the file itself: it
// waits for a worker that is decoding the picture, and decodes one that no worker has started
// on the spot, so asking is never slower than not decoding ahead at all. What the game sees is
// the same either way: sizes, and a file that cannot be decoded logged when it is asked for.
//
// A picture that cannot be loaded (missing, truncated, corrupt, not a picture) is logged once
// for the run, naming the file and why, and stands in as a placeholder: a magenta and grey
// checkerboard of the picture's own size, so what was meant to be there is seen to be missing
// and a button made of it keeps its touch area. The size comes from the asset pack's
// manifest.tsv (name<TAB>width<TAB>height), else from the file's header when that could be
// read, else 64 x 64.
//
// With `setPixelsOnDemand(true)` (headless runs, which draw only the frames a screenshot wants)
// `addImage` only probes the file (ImageDecoder::probe: its header and structure, so sizes and
// failures are what they would be) and the pixels are decoded when a renderer first draws the
// texture (Texture.h); nothing is decoded ahead.

#include <cstddef>
#include <future>
#include <map>
#include <memory>
#include <set>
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

    // The texture for `name` (a file under the resource root), decoding it on first use; the
    // placeholder when it cannot be loaded (never nullptr).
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
    // Forgets which pictures could not be loaded, so they are tried (and told) again: the
    // director's reset, which leaves the engine as a fresh process has it.
    void forgetFailures() { failed_ = std::make_shared<std::set<std::string>>(); }
    std::size_t textureCount() const { return textures_.size(); }
    bool contains(const std::string& name) const { return textures_.count(name) != 0; }
    bool isPrefetching(const std::string& name) const { return pending_.count(name) != 0; }
    static constexpr int kPlaceholderSide = 64;  // a placeholder whose size is known nowhere
    void setPixelsOnDemand(bool onDemand) { pixelsOnDemand_ = onDemand; }
    bool pixelsOnDemand() const { return pixelsOnDemand_; }

private:
    Size placeholderSize(const std::string& name, const Image& partial);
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
    // Logged already; not decoded again. Shared with the textures that decode on demand.
    std::shared_ptr<std::set<std::string>> failed_ = std::make_shared<std::set<std::string>>();
    bool pixelsOnDemand_ = false;
    std::string sizesRoot_;  // the resource root `sizes_` was read from
    std::map<std::string, Size> sizes_;
};

}  // namespace engine
