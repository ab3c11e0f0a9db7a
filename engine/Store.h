#pragma once
// The key-value store for saved progress: booleans and 32-bit integers by key. A key never
// written reads as false / 0. Every write is durable on its own; `flush` is for callers that
// want to say so. Keys are the game's own constants.
// Here: the interface, the in-memory store, and `store()`, which traces every write.
// Elsewhere: the SQLite file of the desktop (platform/sqlite/SqliteStore.h); choosing and
// opening it (host/Runner.cpp).

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Store {
public:
    virtual ~Store() = default;
    virtual bool getBool(const std::string& key) = 0;
    virtual std::int32_t getInt(const std::string& key) = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setInt(const std::string& key, std::int32_t value) = 0;
    virtual void flush() = 0;
};

// Keeps everything in memory; the fallback when no file can be used.
class MemoryStore : public Store {
public:
    bool getBool(const std::string& key) override;
    std::int32_t getInt(const std::string& key) override;
    void setBool(const std::string& key, bool value) override;
    void setInt(const std::string& key, std::int32_t value) override;
    void flush() override {}
    const std::map<std::string, std::int32_t>& values() const { return values_; }

private:
    std::map<std::string, std::int32_t> values_;  // booleans as 0/1
};

// The store in force (a MemoryStore until one is installed).
Store& store();
void installStore(std::shared_ptr<Store> store);

}  // namespace engine
