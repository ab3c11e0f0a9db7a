#pragma once
// The key-value store for saved progress: booleans and 32-bit integers by key. A key never
// written reads as false / 0. Every write is durable on its own; `flush` is for callers that
// want to say so. Keys are the game's own constants.
// Here: the interface, the in-memory store, and `store()`, which traces every write.
// Elsewhere: the SQLite file of the desktop (platform/sqlite/SqliteStore.h); choosing and
// opening it, and calling `poll` once a frame (host/run/FrameLoop.cpp).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// How a store stands with the place it keeps progress in.
struct StoreStatus {
    enum class State {
        Saved,       // every write so far has reached the file
        Retrying,    // some writes could not be saved: they are kept, read back, and tried again
        MemoryOnly,  // there is no file: progress lasts for this run only
    };
    State state = State::Saved;
    std::string problem;      // Retrying, MemoryOnly: why ("database is locked", "file is not a database")
    std::size_t unsaved = 0;  // Retrying: the values waiting
};

// A write that could not be saved when it was made and reached the file later.
struct LateWrite {
    std::string key;
    std::int32_t value = 0;
};

class Store {
public:
    enum class PollMode {
        Frame,  // once a frame, before the frame's reads and writes
        Final,  // the run ends: try every waiting write now, and leave the file complete
    };

    virtual ~Store() = default;
    virtual bool getBool(const std::string& key) = 0;
    virtual std::int32_t getInt(const std::string& key) = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setInt(const std::string& key, std::int32_t value) = 0;
    // For values that only ever rise (the level reached, the bests, the total): the key ends
    // up holding the larger of `value` and what it holds (a key not held takes `value`), also
    // when another program raised it meanwhile. Default: compares with getInt.
    virtual void raiseInt(const std::string& key, std::int32_t value) {
        if (value > getInt(key)) setInt(key, value);
    }
    virtual void flush() = 0;

    // Called by the host: looks at the file for other programs' changes and retries writes
    // that failed. Default: nothing to do.
    virtual void poll(PollMode mode) { (void)mode; }
    virtual StoreStatus status() const { return {}; }
    // False while the last write of `key` waits for a retry.
    virtual bool isSaved(const std::string& key) const {
        (void)key;
        return true;
    }
    // The writes that reached the file on a retry since the last call, in order.
    virtual std::vector<LateWrite> takeLateWrites() { return {}; }
};

// Keeps everything in memory; the fallback when no file can be used (`whyNoFile` says why,
// for status()), and the store of in-process tests.
class MemoryStore : public Store {
public:
    MemoryStore() = default;
    explicit MemoryStore(std::string whyNoFile) : whyNoFile_(std::move(whyNoFile)) {}
    bool getBool(const std::string& key) override;
    std::int32_t getInt(const std::string& key) override;
    void setBool(const std::string& key, bool value) override;
    void setInt(const std::string& key, std::int32_t value) override;
    void raiseInt(const std::string& key, std::int32_t value) override;
    void flush() override {}
    StoreStatus status() const override;
    const std::map<std::string, std::int32_t>& values() const { return values_; }

private:
    std::map<std::string, std::int32_t> values_;  // booleans as 0/1
    std::string whyNoFile_;
};

// The store in force (a MemoryStore until one is installed). It traces each write after the
// installed store has made it, as {"op":"set","key","value"} with the value the store holds
// now; a raise the store kept higher adds "asked" (the value the game wrote); a write that
// could not be saved adds "failed" (why; it is retried), and when a retry saves it later it
// is traced again with "retried": true.
Store& store();
void installStore(std::shared_ptr<Store> store);

}  // namespace engine
