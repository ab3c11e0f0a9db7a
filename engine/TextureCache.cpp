/*
 * Maps file names to shared textures and can decode files ahead on worker threads. prefetch()
 * queues jobs and starts the workers; addImage() later collects a job's result, or runs the job
 * itself if no worker has begun it, and otherwise probes or decodes the file on the spot. Failures
 * end as cached placeholders, so callers get a texture either way. The maps are touched by the
 * calling thread alone; workers share just the batch, through its atomics and promises.
 */
#include "TextureCache.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <fstream>
#include <future>

#include "Log.h"
#include "Platform.h"

namespace engine {

// One prefetch: its jobs, taken in order by its workers (or by addImage, which takes a job no
// worker has started), and the decoder they share.
struct TextureCache::Batch {
    // Whoever turns `taken` from false to true runs the job, so it runs at most once. The atomic
    // makes a Job immovable, hence a vector built at its full size and never grown.
    struct Job {
        std::string path;
        std::atomic<bool> taken{false};
        std::promise<void> done;  // set once `ok`, `image` and `error` are
        std::shared_future<void> doneFuture;
        bool ok = false;
        Image image;
        std::string error;
        void run(ImageDecoder& decoder) {
            ok = decoder.decode(path, image, error);
            done.set_value();
        }
    };
    explicit Batch(std::size_t size) : jobs(size) {}
    std::vector<Job> jobs;
    std::atomic<std::size_t> next{0};
    // Used by several workers, and by addImage, at the same time, so its decode() must allow
    // concurrent calls.
    std::shared_ptr<ImageDecoder> decoder;
};

namespace {

std::map<std::string, Size> readSizes(const std::string& manifest) {
    std::map<std::string, Size> sizes;
    std::ifstream in(manifest);
    std::string line;
    while (std::getline(in, line)) {
        // A line is name, tab, width, tab, height; columns after the height are ignored because
        // parsing stops at the first non-digit. Lines with fewer than two tabs are skipped.
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) continue;
        int width = 0, height = 0;
        const char* w = line.data() + tab1 + 1;
        const char* h = line.data() + tab2 + 1;
        const auto wr = std::from_chars(w, line.data() + tab2, width);
        const auto hr = std::from_chars(h, line.data() + line.size(), height);
        if (wr.ec != std::errc() || hr.ec != std::errc() || width <= 0 || height <= 0 || width > 16384 || height > 16384)
            continue;  // "-" for a sound or the font, or not a size at all
        sizes[line.substr(0, tab1)] = Size(static_cast<float>(width), static_cast<float>(height));
    }
    return sizes;
}

}  // namespace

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
        Batch& batch = *ahead->second.batch;
        Batch::Job& job = batch.jobs[ahead->second.index];
        // Decoded ahead from the same file: take its pixels (or its error), in this place.
        if (job.path == path) {
            if (!job.taken.exchange(true)) job.run(*batch.decoder);  // no worker got to it yet
            // Returns at once if this thread ran the job. Otherwise it waits for the worker, and
            // only then may the job's plain fields be read.
            job.doneFuture.wait();
            ok = job.ok;
            image = std::move(job.image);
            error = std::move(job.error);
            decoded = true;
        }
        // Dropped even when the path differs, as after a change of resource root; the file is then
        // loaded below as if never prefetched.
        pending_.erase(ahead);
        if (pending_.empty()) dropPending();  // every job is done: join the workers
    }
    const bool failedBefore = failed_->count(name) != 0;
    const bool probeOnly = !decoded && pixelsOnDemand_;
    // A name that failed before is not tried again, even after its placeholder has left the cache:
    // `ok` stays false and a new placeholder is made without a second warning.
    if (!decoded && !failedBefore)
        ok = probeOnly ? imageDecoder().probe(path, image, error) : imageDecoder().decode(path, image, error);
    if (!ok) {
        if (!failedBefore) {
            failed_->insert(name);
            warnLine("texture: cannot load '%s': %s; a placeholder stands in", name.c_str(), error.c_str());
        }
        // The failed load may still have filled in a width and height, which placeholderSize can
        // fall back on.
        auto* texture = new Texture(name, Texture::checkerboard(placeholderSize(name, image)), true);
        textures_.emplace(name, Ref<Texture>::adopt(texture));
        return texture;
    }
    auto* texture = probeOnly ? new Texture(name, path, Size(static_cast<float>(image.width), static_cast<float>(image.height)), failed_)
                              : new Texture(name, std::move(image));
    textures_.emplace(name, Ref<Texture>::adopt(texture));
    return texture;
}

Size TextureCache::placeholderSize(const std::string& name, const Image& partial) {
    const std::string& root = resourceRoot();
    // The manifest is read once per resource root and again when the root changes. Its size wins
    // over the one from the failed load, and a fixed square comes last.
    if (root != sizesRoot_) {
        sizesRoot_ = root;
        sizes_ = readSizes(resourcePath("manifest.tsv"));
    }
    if (const auto it = sizes_.find(name); it != sizes_.end()) return it->second;
    if (partial.width > 0 && partial.height > 0 && partial.width <= 16384 && partial.height <= 16384)
        return Size(static_cast<float>(partial.width), static_cast<float>(partial.height));
    return Size(kPlaceholderSide, kPlaceholderSide);
}

void TextureCache::prefetch(const std::vector<std::string>& names, std::shared_ptr<ImageDecoder> decoder, unsigned threads) {
    // With pixels on demand, decoding ahead would do the very work that mode puts off.
    if (!decoder || pixelsOnDemand_) return;
    std::vector<std::string> wanted;
    for (const std::string& name : names)
        if (!textures_.count(name) && !pending_.count(name) && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
            wanted.push_back(name);
    if (wanted.empty()) return;
    auto batch = std::make_shared<Batch>(wanted.size());
    batch->decoder = std::move(decoder);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        Batch::Job& job = batch->jobs[i];
        job.path = resourcePath(wanted[i]);
        // The future is taken here, before any worker starts, so all jobs are complete when
        // threads first see them.
        job.doneFuture = job.done.get_future().share();
        pending_[wanted[i]] = Pending{batch, i};
    }
    batches_.push_back(batch);
    // hardware_concurrency() may return 0 when it cannot tell, hence at least one. The next line
    // caps the number by the jobs: 8 threads for 3 names start 3.
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(wanted.size()));
    for (unsigned i = 0; i < threads; ++i) {
        // The lambda holds its own share of the batch, so the jobs outlive the worker.
        workers_.emplace_back([batch] {
            // next++ gives each worker a different index. addImage may have taken that job
            // already, so `taken` still decides.
            for (std::size_t j; (j = batch->next++) < batch->jobs.size();) {
                Batch::Job& job = batch->jobs[j];
                if (!job.taken.exchange(true)) job.run(*batch->decoder);
            }
        });
    }
}

void TextureCache::dropPending() {
    // Moves the counters past the end so workers stop after the job in hand; join() then waits for
    // that one. Jobs not started are dropped, and their names load normally later.
    for (const auto& batch : batches_) batch->next.store(batch->jobs.size());
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    pending_.clear();
    batches_.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference, so no sprite or other holder has the texture.
        if (it->second->referenceCount() == 1) it = textures_.erase(it);
        else
            ++it;
    }
}

// Sprites that show a texture keep it; only the cache's references go.
void TextureCache::removeAllTextures() {
    dropPending();
    std::map<std::string, Ref<Texture>> dying;
    // Swapped out first, so textures_ is already empty while the old references are released and
    // texture destructors call the renderer.
    dying.swap(textures_);
}

}  // namespace engine
