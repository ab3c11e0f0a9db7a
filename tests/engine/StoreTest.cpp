#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Store.h"
#include "engine/Trace.h"
#include "tests/support/EngineFixture.h"

namespace {

class StoreTest : public testing::Test {
protected:
    void SetUp() override {
        engine::installStore(backing);
        engine::setTraceSink(&trace);
    }
    void TearDown() override {
        engine::setTraceSink(nullptr);
        engine::installStore(std::make_shared<engine::MemoryStore>());
    }
    std::shared_ptr<engine::MemoryStore> backing = std::make_shared<engine::MemoryStore>();
    engine_test::CapturedTrace trace;
};

TEST_F(StoreTest, AbsentKeysReadFalseAndZero) {
    engine::MemoryStore memory;
    EXPECT_FALSE(memory.getBool("InitFirst"));
    EXPECT_EQ(memory.getInt("CCC_Level"), 0);
    EXPECT_FALSE(engine::store().getBool("InitFirst"));
    EXPECT_EQ(engine::store().getInt("CCC_Level"), 0);
}

TEST_F(StoreTest, WritesAreTracedThenReachTheInstalledStore) {
    engine::Store& s = engine::store();
    s.setBool("SoundOn", true);
    s.setBool("InitFirst", false);
    s.setInt("CCC_Bullet1", 15);
    s.setInt("CCC_Score3", -2147483647 - 1);
    s.flush();

    const std::vector<std::string> expected = {
        R"(store {"op":"set","key":"SoundOn","value":true})",
        R"(store {"op":"set","key":"InitFirst","value":false})",
        R"(store {"op":"set","key":"CCC_Bullet1","value":15})",
        R"(store {"op":"set","key":"CCC_Score3","value":-2147483648})",
        R"(store {"op":"flush"})",
    };
    EXPECT_EQ(trace.lines, expected);

    // Booleans are kept as 0/1, and the same key answers both kinds of read.
    EXPECT_EQ(backing->values().at("SoundOn"), 1);
    EXPECT_EQ(backing->values().at("InitFirst"), 0);
    EXPECT_TRUE(s.getBool("SoundOn"));
    EXPECT_EQ(s.getInt("SoundOn"), 1);
    EXPECT_TRUE(s.getBool("CCC_Bullet1"));
    EXPECT_EQ(s.getInt("CCC_Score3"), -2147483647 - 1);
}

TEST_F(StoreTest, ReadsAreNotTracedAndKeysAreCaseSensitive) {
    engine::store().setInt("CCC_Level", 7);
    trace.lines.clear();
    EXPECT_EQ(engine::store().getInt("ccc_level"), 0);
    EXPECT_EQ(engine::store().getInt("CCC_Level"), 7);
    EXPECT_TRUE(trace.lines.empty());
}

TEST_F(StoreTest, InstallingReplacesTheStoreAndNullFallsBackToMemory) {
    engine::store().setInt("CCC_Level", 4);
    auto other = std::make_shared<engine::MemoryStore>();
    engine::installStore(other);
    EXPECT_EQ(engine::store().getInt("CCC_Level"), 0);
    engine::store().setInt("CCC_Level", 9);
    EXPECT_EQ(other->values().at("CCC_Level"), 9);
    EXPECT_EQ(backing->values().at("CCC_Level"), 4);

    engine::installStore(nullptr);
    EXPECT_EQ(engine::store().getInt("CCC_Level"), 0);
    engine::store().setInt("CCC_Level", 2);
    EXPECT_EQ(engine::store().getInt("CCC_Level"), 2);
}

TEST_F(StoreTest, WritesWorkWithoutATrace) {
    engine::setTraceSink(nullptr);
    engine::store().setBool("SoundOn", true);
    engine::store().flush();
    EXPECT_TRUE(backing->getBool("SoundOn"));
}

}  // namespace
