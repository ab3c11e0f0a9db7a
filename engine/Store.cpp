#include "Store.h"

#include <utility>

#include "StateWriter.h"
#include "Trace.h"

namespace engine {

bool MemoryStore::getBool(const std::string& key) { return getInt(key) != 0; }

std::int32_t MemoryStore::getInt(const std::string& key) {
    const auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

void MemoryStore::setBool(const std::string& key, bool value) { values_[key] = value ? 1 : 0; }

void MemoryStore::setInt(const std::string& key, std::int32_t value) { values_[key] = value; }

namespace {

// What store() hands out: every write and flush goes to the trace first, then to the store
// installed behind it, so the trace shows what the game asked whatever the backend does.
class TracingStore final : public Store {
public:
    bool getBool(const std::string& key) override { return inner_->getBool(key); }
    std::int32_t getInt(const std::string& key) override { return inner_->getInt(key); }

    void setBool(const std::string& key, bool value) override {
        traceSet(key, [value](StateWriter& out) { out.value(value); });
        inner_->setBool(key, value);
    }

    void setInt(const std::string& key, std::int32_t value) override {
        traceSet(key, [value](StateWriter& out) { out.value(value); });
        inner_->setInt(key, value);
    }

    void flush() override {
        traceEvent("store", [](StateWriter& out) { out.field("op", "flush"); });
        inner_->flush();
    }

    void install(std::shared_ptr<Store> inner) {
        inner_ = inner ? std::move(inner) : std::make_shared<MemoryStore>();
    }

private:
    template <class WriteValue>
    static void traceSet(const std::string& key, const WriteValue& writeValue) {
        traceEvent("store", [&](StateWriter& out) {
            out.field("op", "set");
            out.field("key", key);
            out.key("value");
            writeValue(out);
        });
    }

    std::shared_ptr<Store> inner_ = std::make_shared<MemoryStore>();
};

TracingStore& tracingStore() {
    static TracingStore s;
    return s;
}

}  // namespace

Store& store() { return tracingStore(); }

void installStore(std::shared_ptr<Store> store) { tracingStore().install(std::move(store)); }

}  // namespace engine
