#pragma once
// Intrusive reference counting for nodes, actions, textures and screens.
//
// A fresh object starts with one reference, owned by whoever created it. `autorelease()`
// hands that reference to the frame's pool, which the director drains at the end of every
// frame; a parent retains its children and lists such as `RefVector` retain their elements,
// so the game frees nothing by hand.

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void retain();
    void release();             // deletes the object when the count reaches 0
    RefCounted* autorelease();  // the pool releases it once at the end of the frame
    int referenceCount() const { return refs_; }

protected:
    virtual ~RefCounted();

private:
    int refs_ = 1;
};

// The pool behind `autorelease`. The director drains it as the last step of each frame;
// hosts and tests may drain it themselves between frames.
class AutoreleasePool {
public:
    static void add(RefCounted* object);
    static void drain();
    static std::size_t size();
};

// Holds one reference. Ref(p) retains p; Ref::adopt(p) takes over a reference the caller owns.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    static Ref adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() { reset(); }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = std::exchange(p_, p);
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// An ordered list that holds one reference to each element (the hunt's `Fishes`, `BulletList`).
template <class T>
class RefVector {
public:
    void pushBack(T* p) { items_.emplace_back(p); }
    void erase(std::size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index)); }
    void eraseObject(T* p) {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == p) return erase(i);
    }
    void clear() { items_.clear(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* at(std::size_t index) const { return items_.at(index).get(); }
    T* operator[](std::size_t index) const { return items_[index].get(); }

    class const_iterator {
    public:
        explicit const_iterator(typename std::vector<Ref<T>>::const_iterator it) : it_(it) {}
        T* operator*() const { return it_->get(); }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
    private:
        typename std::vector<Ref<T>>::const_iterator it_;
    };
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

private:
    std::vector<Ref<T>> items_;
};

}  // namespace engine
