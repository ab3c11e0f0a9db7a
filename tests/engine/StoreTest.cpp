/*
 * Checks the key-value store the engine reads and writes through, and the trace line each write
 * leaves. The fixture installs a fresh in-memory store and a capturing trace sink before each
 * test, so a test can write through `engine::store()` and then compare the raw values in `backing`
 * with the lines in `trace`. A store subclass that can refuse writes drives the retry path, where
 * a write is kept, polled and finally reported as saved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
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
    // The sink is a raw pointer to a fixture member, so it has to be cleared before the fixture is
    // destroyed. The fresh store keeps one test's values from reaching the next.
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
    // The smallest 32-bit int is spelled as a subtraction because 2147483648 does not fit an int
    // literal before the minus is applied.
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
    // `at` throws on a missing key, so this proves false is stored as 0; `getBool` alone would
    // read false for an absent key too.
    EXPECT_EQ(backing->values().at("InitFirst"), 0);
    EXPECT_TRUE(s.getBool("SoundOn"));
    EXPECT_EQ(s.getInt("SoundOn"), 1);
    EXPECT_TRUE(s.getBool("CCC_Bullet1"));
    EXPECT_EQ(s.getInt("CCC_Score3"), -2147483647 - 1);
}

TEST_F(StoreTest, ReadsAreNotTracedAndKeysAreCaseSensitive) {
    engine::store().setInt("CCC_Level", 7);
    // Drops the line from `setInt`, so the final check covers the reads alone.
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
    // 0 rather than 9 shows the fallback does not go on using `other`.
    EXPECT_EQ(engine::store().getInt("CCC_Level"), 0);
    engine::store().setInt("CCC_Level", 2);
    EXPECT_EQ(engine::store().getInt("CCC_Level"), 2);
}

// A store whose file refuses writes while `refusing`, and saves them at the next poll after.
class RefusingStore final : public engine::MemoryStore {
public:
    bool refusing = false;
    // The value is stored even while refusing, so reads see it at once; only the key is queued as
    // unsaved.
    void setInt(const std::string& key, std::int32_t value) override {
        engine::MemoryStore::setInt(key, value);
        if (refusing) waiting_.push_back(key);
    }
    void poll(PollMode) override {
        if (refusing) return;
        // The value is read now, not when the write was refused, so a key written twice while
        // waiting reports its latest value, once per write.
        for (const std::string& key : waiting_) late_.push_back({key, getInt(key)});
        waiting_.clear();
    }
    engine::StoreStatus status() const override {
        if (waiting_.empty()) return {};
        return {engine::StoreStatus::State::Retrying, "database is locked", waiting_.size()};
    }
    bool isSaved(const std::string& key) const override {
        return std::find(waiting_.begin(), waiting_.end(), key) == waiting_.end();
    }
    // Handing over the list also empties it, so a late write is reported once.
    std::vector<engine::LateWrite> takeLateWrites() override { return std::exchange(late_, {}); }

private:
    std::vector<std::string> waiting_;
    std::vector<engine::LateWrite> late_;
};

// Each write is traced once the store has made it, with what became of it: the value held, a
// raise kept higher (and what was asked), a write kept for a retry, and the retry that saved it.
TEST_F(StoreTest, WritesAreTracedWithWhatBecameOfThem) {
    auto refusing = std::make_shared<RefusingStore>();
    engine::installStore(refusing);
    engine::Store& s = engine::store();
    s.setInt("CCC_TotalScore", 300);
    trace.lines.clear();
    // 106 is below the stored 300, so 300 stays and the trace adds what was asked; the next raise
    // starts from an absent key, so 6 is simply set.
    s.raiseInt("CCC_TotalScore", 106);
    s.raiseInt("CCC_Score1", 6);
    refusing->refusing = true;
    s.setInt("CCC_Level", 1);
    // Still refusing, so this poll saves nothing and must add no trace line; the poll after the
    // flag clears produces the "retried" one.
    s.poll(engine::Store::PollMode::Frame);
    refusing->refusing = false;
    s.poll(engine::Store::PollMode::Frame);
    const std::vector<std::string> expected = {
        R"(store {"op":"set","key":"CCC_TotalScore","value":300,"asked":106})",
        R"(store {"op":"set","key":"CCC_Score1","value":6})",
        R"(store {"op":"set","key":"CCC_Level","value":1,"failed":"database is locked"})",
        R"(store {"op":"set","key":"CCC_Level","value":1,"retried":true})",
    };
    EXPECT_EQ(trace.lines, expected);
    EXPECT_EQ(refusing->getInt("CCC_TotalScore"), 300);
}

TEST_F(StoreTest, WritesWorkWithoutATrace) {
    engine::setTraceSink(nullptr);
    engine::store().setBool("SoundOn", true);
    engine::store().flush();
    EXPECT_TRUE(backing->getBool("SoundOn"));
}

}  // namespace
