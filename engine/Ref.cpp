#include "Ref.h"

#include <cassert>
#include <utility>
#include <vector>

namespace engine {
namespace {

std::vector<RefCounted*>& pool() {
    static std::vector<RefCounted*> objects;
    return objects;
}

}  // namespace

RefCounted::~RefCounted() = default;

void RefCounted::retain() {
    assert(refs_ > 0 && "retain() on an object that is already destroyed");
    ++refs_;
}

void RefCounted::release() {
    assert(refs_ > 0 && "release() without a matching retain(); did you release an autoreleased object?");
    if (refs_ <= 0) return;
    if (--refs_ == 0) delete this;
}

RefCounted* RefCounted::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(RefCounted* object) {
    if (object) pool().push_back(object);
}

// Releasing may destroy objects whose destructors autorelease more; those go in the same
// drain, so the pool is empty when this returns.
void AutoreleasePool::drain() {
    std::vector<RefCounted*>& objects = pool();
    while (!objects.empty()) {
        std::vector<RefCounted*> batch;
        batch.swap(objects);
        for (RefCounted* object : batch) object->release();
    }
}

std::size_t AutoreleasePool::size() { return pool().size(); }

}  // namespace engine
