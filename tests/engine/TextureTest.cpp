// The texture cache: decoding by name, failures, removing unused textures, texture ids.

#include <gtest/gtest.h>

#include <set>
#include <string>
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

TEST_F(TextureTest, AFileThatCannotBeDecodedIsLoggedOnEachAttemptAndGivesAnEmptySprite) {
    engine::Scene* scene = runScene();
    EXPECT_EQ(cache()->addImage("nope.png"), nullptr);
    engine::Sprite* sprite = engine::Sprite::create("nope.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->file(), "");
    EXPECT_EQ(sprite->contentSize(), engine::Size(0, 0));
    EXPECT_EQ(logs, (std::vector<std::string>{"texture: cannot load 'nope.png': no such file",
                                              "texture: cannot load 'nope.png': no such file"}));
    EXPECT_FALSE(cache()->contains("nope.png"));

    scene->addChild(sprite);
    step();
    EXPECT_TRUE(renderer->lastFrame.empty()) << "an empty sprite draws nothing";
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
