/*
 * Keeps values in a map in memory, and wraps whichever store is installed in one that traces.
 * Callers of store() reach a single wrapper, which forwards to the inner store and, for writes,
 * then records the outcome as a trace event. After writes, flushes and polls it also drains the
 * inner store's late writes and traces them as retried.
 */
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

void MemoryStore::raiseInt(const std::string& key, std::int32_t value) {
    // One lookup both inserts and finds. A missing key takes even a negative value: raising it to
    // -5 stores -5, where comparing with getInt's 0 would drop it.
    auto [it, added] = values_.try_emplace(key, value);
    if (!added && value > it->second) it->second = value;
}

StoreStatus MemoryStore::status() const {
    if (whyNoFile_.empty()) return {};
    return {StoreStatus::State::MemoryOnly, whyNoFile_, 0};
}

namespace {

// What store() hands out: every write reaches the installed store first and is traced with
// what became of it, so the trace shows what the store holds whatever the backend does.
class TracingStore final : public Store {
public:
    bool getBool(const std::string& key) override { return inner_->getBool(key); }
    std::int32_t getInt(const std::string& key) override { return inner_->getInt(key); }

    void setBool(const std::string& key, bool value) override {
        inner_->setBool(key, value);
        traceSet(
            key, [value](StateWriter& out) { out.value(value); }, nullptr);
    }

    void setInt(const std::string& key, std::int32_t value) override {
        inner_->setInt(key, value);
        traceSet(
            key, [value](StateWriter& out) { out.value(value); }, nullptr);
    }

    void raiseInt(const std::string& key, std::int32_t value) override {
        inner_->raiseInt(key, value);
        // Read back after the raise, since the store may have kept a larger number: with 7 held,
        // raising to 5 traces value 7 and asked 5.
        const std::int32_t held = inner_->getInt(key);
        traceSet(
            key, [held](StateWriter& out) { out.value(held); }, held != value ? &value : nullptr);
    }

    void flush() override {
        traceEvent("store", [](StateWriter& out) { out.field("op", "flush"); });
        inner_->flush();
        // A flush may let waiting writes through, so they are traced after it.
        traceLateWrites();
    }

    void poll(PollMode mode) override {
        inner_->poll(mode);
        traceLateWrites();
    }

    StoreStatus status() const override { return inner_->status(); }
    bool isSaved(const std::string& key) const override { return inner_->isSaved(key); }
    std::vector<LateWrite> takeLateWrites() override { return inner_->takeLateWrites(); }

    void install(std::shared_ptr<Store> inner) {
        // A null store puts an empty MemoryStore in force, so inner_ is never null. Values in the
        // replaced store are not carried over.
        inner_ = inner ? std::move(inner) : std::make_shared<MemoryStore>();
    }

private:
    // `writeValue` must write exactly one value, because the key is already out when it runs.
    // `asked` is null unless the store kept something other than the value asked for.
    template <class WriteValue>
    void traceSet(const std::string& key, const WriteValue& writeValue, const std::int32_t* asked) {
        // Asked before the late writes are drained, so it tells how this write itself fared.
        const bool saved = inner_->isSaved(key);
        traceEvent("store", [&](StateWriter& out) {
            out.field("op", "set");
            out.field("key", key);
            out.key("value");
            writeValue(out);
            if (asked) out.field("asked", *asked);
            if (!saved) out.field("failed", inner_->status().problem);
        });
        traceLateWrites();
    }

    void traceLateWrites() {
        for (const LateWrite& write : inner_->takeLateWrites()) {
            traceEvent("store", [&](StateWriter& out) {
                out.field("op", "set");
                out.field("key", write.key);
                out.field("value", write.value);
                out.field("retried", true);
            });
        }
    }

    std::shared_ptr<Store> inner_ = std::make_shared<MemoryStore>();
};

TracingStore& tracingStore() {
    // One object for the whole run: references from store() stay valid when another store is
    // installed, because only its inner pointer changes.
    static TracingStore s;
    return s;
}

}  // namespace

Store& store() { return tracingStore(); }

void installStore(std::shared_ptr<Store> store) { tracingStore().install(std::move(store)); }

}  // namespace engine
