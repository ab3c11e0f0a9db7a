// The texture cache: decoding by name, failures, removing unused textures, texture ids.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "tests/support/EngineFixture.h"

class TextureTest : public engine_test::EngineFixture {
protected:
    engine::TextureCache* cache() { return director()->textureCache(); }
};

TEST_F(TextureTest, DecodesOnceFromTheResourceRootAndCachesByName) {
    images->add("ship.png", 64, 32);
    engine::Texture* t = cache()->addImage("ship.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name(), "ship.png");
    EXPECT_EQ(t->size(), engine::Size(64, 32));
    EXPECT_EQ(cache()->addImage("ship.png"), t);
    EXPECT_EQ(images->decodes, 1);
    EXPECT_TRUE(cache()->contains("ship.png"));

    engine::Sprite* sprite = engine::Sprite::create("ship.png");
    EXPECT_EQ(sprite->texture(), t);
    EXPECT_EQ(sprite->file(), "ship.png");
    EXPECT_EQ(sprite->contentSize(), engine::Size(64, 32));
}

TEST_F(TextureTest, AFileThatCannotBeDecodedIsLoggedOnceAndDrawnAsAPlaceholder) {
    engine::Scene* scene = runScene();
    engine::Texture* stand = cache()->addImage("nope.png");
    ASSERT_NE(stand, nullptr);
    EXPECT_TRUE(stand->isPlaceholder());
    EXPECT_EQ(stand->size(), engine::Size(64, 64)) << "no size is known for it anywhere";
    engine::Sprite* sprite = engine::Sprite::create("nope.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), stand);
    EXPECT_EQ(sprite->file(), "nope.png");
    EXPECT_EQ(sprite->contentSize(), engine::Size(64, 64));

    // Dropped as unused, then asked for again: no second decode, no second line.
    sprite->retain();
    cache()->removeUnusedTextures();
    engine::Sprite::create("nope.png");
    cache()->removeAllTextures();
    engine::Sprite::create("nope.png");
    EXPECT_EQ(images->decodes, 1);
    EXPECT_EQ(logs, (std::vector<std::string>{"texture: cannot load 'nope.png': no such file; a placeholder stands in"}));

    scene->addChild(sprite);
    sprite->release();
    step();
    ASSERT_EQ(renderer->lastFrame.size(), 1u) << "the placeholder is drawn";
    const engine::Image& pixels = stand->image();
    EXPECT_EQ(pixels.rgba[0], 255);
    EXPECT_EQ(pixels.rgba[1], 0);
    EXPECT_EQ(pixels.rgba[2], 255) << "magenta, unlike any of the game's art";
}

// The asset pack's manifest gives the size a missing picture was meant to have.
TEST_F(TextureTest, APlaceholderTakesItsSizeFromThePacksManifest) {
    const std::string root = engine::resourceRoot();
    char dir[] = "/tmp/pelagor-texture-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    std::ofstream(std::string(dir) + "/manifest.tsv") << "BT_Play.png\t260\t110\nsound.mp3\t-\t-\nbad line\n";
    engine::setResourceRoot(dir);
    EXPECT_EQ(cache()->addImage("BT_Play.png")->size(), engine::Size(260, 110));
    EXPECT_EQ(cache()->addImage("Other.png")->size(), engine::Size(64, 64));
    engine::setResourceRoot(root);
    std::filesystem::remove_all(dir);
}

TEST_F(TextureTest, RemoveUnusedDropsOnlyTexturesNoOneElseHolds) {
    for (const char* name : {"held.png", "animated.png", "loose.png"}) images->add(name, 2, 2);
    engine::Scene* scene = runScene();
    scene->addChild(engine::Sprite::create("held.png"));
    engine::Animation* animation = engine::Animation::create();
    animation->addSpriteFrameWithFile("animated.png");
    animation->retain();
    cache()->addImage("loose.png");
    engine::Sprite* gone = engine::Sprite::create("loose.png");
    engine::AutoreleasePool::drain();  // `gone` was never added: it goes now
    (void)gone;
    EXPECT_EQ(cache()->textureCount(), 3u);

    cache()->removeUnusedTextures();
    EXPECT_EQ(cache()->textureCount(), 2u);
    EXPECT_TRUE(cache()->contains("held.png"));
    EXPECT_TRUE(cache()->contains("animated.png"));
    EXPECT_EQ(renderer->released, std::vector<std::string>{"loose.png"});

    animation->release();
    cache()->removeUnusedTextures();
    EXPECT_EQ(cache()->textureCount(), 1u);
    EXPECT_EQ(renderer->released, (std::vector<std::string>{"loose.png", "animated.png"}));
}

TEST_F(TextureTest, TextureIdsAreUniqueEvenForTheSameFileLoadedAgain) {
    images->add("a.png", 1, 1);
    images->add("b.png", 1, 1);
    std::set<std::uint64_t> ids;
    ids.insert(cache()->addImage("a.png")->id());
    ids.insert(cache()->addImage("b.png")->id());
    cache()->removeAllTextures();
    ids.insert(cache()->addImage("a.png")->id());
    EXPECT_EQ(ids.size(), 3u);
}

namespace {
// Decodes names that start with "ok" as 8 x 4 pictures and fails the rest; safe on several
// threads. Notes which thread decoded each file; "ok-slow.png" waits until `release`.
class AheadImages : public engine::ImageDecoder {
public:
    bool decode(const std::string& path, engine::Image& out, std::string& error) override {
        if (path.find("ok-slow") != std::string::npos) {
            entered.set_value();
            gate.wait();
        }
        {
            std::lock_guard lock(mutex);
            decodedBy[path.substr(path.rfind('/') + 1)].push_back(std::this_thread::get_id());
        }
        if (path.find("/ok") == std::string::npos) {
            error = "damaged";
            return false;
        }
        out.width = 8;
        out.height = 4;
        out.rgba.assign(8 * 4 * 4, 255);
        return true;
    }
    void release() { opened.set_value(); }
    std::promise<void> entered;  // a worker is decoding "ok-slow.png"
    std::promise<void> opened;
    std::shared_future<void> gate = opened.get_future().share();
    std::mutex mutex;
    std::map<std::string, std::vector<std::thread::id>> decodedBy;
};
}  // namespace

// Pictures decoded ahead on worker threads are taken when asked for, and a file that cannot be
// decoded is logged then — where decoding it on the spot would have logged it — not before.
TEST_F(TextureTest, PrefetchedPicturesAreTakenWhenAskedForAndFailuresLoggedThen) {
    auto ahead = std::make_shared<AheadImages>();
    ahead->release();
    cache()->prefetch({"ok-a.png", "bad.png", "ok-b.png", "unasked.png"}, ahead, 2);
    EXPECT_TRUE(cache()->isPrefetching("ok-a.png"));
    EXPECT_FALSE(cache()->contains("ok-a.png")) << "a texture only once asked for";

    engine::Texture* a = cache()->addImage("ok-a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size(), engine::Size(8, 4));
    EXPECT_TRUE(logs.empty());
    EXPECT_TRUE(cache()->addImage("bad.png")->isPlaceholder());
    EXPECT_EQ(logs, std::vector<std::string>{"texture: cannot load 'bad.png': damaged; a placeholder stands in"});
    EXPECT_FALSE(cache()->isPrefetching("bad.png"));
    EXPECT_EQ(cache()->addImage("ok-a.png"), a);
    EXPECT_EQ(images->decodes, 0) << "the installed decoder was not needed";

    cache()->removeUnusedTextures();
    EXPECT_TRUE(cache()->isPrefetching("unasked.png")) << "a purge of textures keeps what is decoded ahead";
    EXPECT_EQ(cache()->addImage("ok-b.png")->size(), engine::Size(8, 4));
    cache()->removeAllTextures();  // what has not started is not decoded; the rest is waited for
    EXPECT_FALSE(cache()->isPrefetching("unasked.png"));
    for (const auto& [file, threads] : ahead->decodedBy) EXPECT_EQ(threads.size(), 1u) << file << " decoded once";
}

// A picture no worker has started yet is decoded on the spot by the one asking for it, so
// asking is never slower than not decoding ahead; one a worker is decoding is waited for.
TEST_F(TextureTest, APictureNoWorkerHasStartedIsDecodedByTheOneAsking) {
    auto ahead = std::make_shared<AheadImages>();
    std::future<void> slowStarted = ahead->entered.get_future();
    cache()->prefetch({"ok-slow.png", "ok-next.png"}, ahead, 1);  // the one worker waits on the first
    slowStarted.wait();
    engine::Texture* next = cache()->addImage("ok-next.png");
    ASSERT_NE(next, nullptr);
    {
        std::lock_guard lock(ahead->mutex);
        ASSERT_EQ(ahead->decodedBy["ok-next.png"].size(), 1u);
        EXPECT_EQ(ahead->decodedBy["ok-next.png"][0], std::this_thread::get_id());
    }
    ahead->release();
    ASSERT_NE(cache()->addImage("ok-slow.png"), nullptr);
    std::lock_guard lock(ahead->mutex);
    ASSERT_EQ(ahead->decodedBy["ok-slow.png"].size(), 1u);
    EXPECT_NE(ahead->decodedBy["ok-slow.png"][0], std::this_thread::get_id()) << "the worker's own job";
}

// Headless runs size pictures from their headers and decode pixels only for a frame that is
// drawn; what the game sees (sizes, a file that fails its look logged when asked for) is the
// same, and a picture whose pixels fail later is logged once, when first drawn.
TEST_F(TextureTest, OnDemandPicturesAreProbedWhenAskedForAndDecodedWhenDrawn) {
    struct OnDemand {
        engine::TextureCache* cache;
        ~OnDemand() { cache->setPixelsOnDemand(false); }
    } onDemand{cache()};
    cache()->setPixelsOnDemand(true);
    images->add("sea.png", 40, 20);
    images->addUndecodable("cracked.png", 16, 8);
    engine::Scene* scene = runScene();

    cache()->prefetch({"sea.png"}, std::make_shared<AheadImages>(), 1);
    EXPECT_FALSE(cache()->isPrefetching("sea.png")) << "nothing is decoded ahead";
    engine::Sprite* sea = engine::Sprite::create("sea.png");
    engine::Sprite* cracked = engine::Sprite::create("cracked.png");
    EXPECT_TRUE(cache()->addImage("missing.png")->isPlaceholder());
    EXPECT_EQ(sea->contentSize(), engine::Size(40, 20));
    EXPECT_EQ(cracked->contentSize(), engine::Size(16, 8));
    EXPECT_EQ(images->probes, 3);
    EXPECT_EQ(images->decodes, 0);
    EXPECT_EQ(logs, std::vector<std::string>{"texture: cannot load 'missing.png': no such file; a placeholder stands in"});
    EXPECT_FALSE(sea->texture()->hasPixels());

    scene->addChild(sea);
    scene->addChild(cracked);
    renderer->wantFrames = false;
    step();
    EXPECT_EQ(images->decodes, 0) << "a frame nobody draws decodes nothing";
    renderer->wantFrames = true;
    step();
    step();
    EXPECT_EQ(images->decodes, 2) << "each drawn picture once";
    const engine::Image& pixels = sea->texture()->image();
    EXPECT_EQ(pixels.width, 40);
    EXPECT_EQ(pixels.rgba.size(), 40u * 20u * 4u);
    EXPECT_FALSE(sea->texture()->isPlaceholder());
    EXPECT_TRUE(cracked->texture()->isPlaceholder());
    EXPECT_EQ(cracked->texture()->image().width, 16) << "the placeholder keeps the header's size";
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1], "texture: cannot load 'cracked.png': damaged inside; a placeholder stands in");
}
