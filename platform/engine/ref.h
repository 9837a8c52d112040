#pragma once
// Reference counting for engine objects.
//
// An object starts with one reference owned by its creator. `autorelease()` hands that
// reference to the release pool, which drops it when the director drains the pool at the end
// of a frame; whoever wants to keep the object retains it first. The `create()` convention:
// construct, run the virtual `init()`, autorelease; delete and return null when `init()` fails
// (see `createAutoreleased`).

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    // Inline: every frame retains and releases each running action and its target.
    void retain() {
        assert(referenceCount_ > 0 && "retain of a destroyed object");
        ++referenceCount_;
    }
    void release() {
        assert(referenceCount_ > 0 && "release of a destroyed object");
        if (--referenceCount_ == 0) delete this;
    }
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_; }

protected:
    Ref() = default;

private:
    unsigned referenceCount_ = 1;
};

// Holds the references handed over by `autorelease()` until the end of the frame.
class ReleasePool {
public:
    static ReleasePool& instance();

    void add(Ref* object);
    // Releases every pooled reference once. Objects autoreleased while draining stay for the
    // next drain.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    bool draining_ = false;
};

// The `create()` convention in one place: new T, `init(args...)`, autorelease; null on failure.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    if (object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The same for init functions with other names and arguments: `init(object)` runs on the new
// object and answers whether it succeeded.
template <class T, class Init>
T* createAutoreleasedWith(Init&& init) {
    T* object = new T();
    if (init(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Safe retain and release of possibly null pointers.
inline void safeRetain(Ref* object) {
    if (object) object->retain();
}
inline void safeRelease(Ref* object) {
    if (object) object->release();
}

// Replaces a retained member: retains the new value before releasing the old one.
template <class T>
void assignRetained(T*& member, T* value) {
    if (member == value) return;
    safeRetain(value);
    safeRelease(member);
    member = value;
}

// Holds a reference for the length of a scope, so a hook or callback that drops the last outside
// reference cannot destroy the object while the scope still uses it.
class KeepAlive {
public:
    explicit KeepAlive(Ref* object) : object_(object) { object_->retain(); }
    ~KeepAlive() { object_->release(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    Ref* object_;
};

// An ordered list that holds one reference on each element.
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& other) : items_(other.items_) {
        for (T* item : items_) item->retain();
    }
    RefVector& operator=(const RefVector& other) {
        if (this != &other) {
            for (T* item : other.items_) item->retain();
            clear();
            items_ = other.items_;
        }
        return *this;
    }
    RefVector(RefVector&& other) noexcept : items_(std::move(other.items_)) { other.items_.clear(); }
    RefVector& operator=(RefVector&& other) noexcept {
        if (this != &other) {
            clear();
            items_ = std::move(other.items_);
            other.items_.clear();
        }
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* item) {
        assert(item);
        item->retain();
        items_.push_back(item);
    }
    void insert(size_t index, T* item) {
        assert(item && index <= items_.size());
        item->retain();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
    }
    void erase(size_t index) {
        assert(index < items_.size());
        T* item = items_[index];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        item->release();
    }
    // Removes the first occurrence; false when absent.
    bool eraseObject(T* item) {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] == item) {
                erase(i);
                return true;
            }
        }
        return false;
    }
    // Moves the element at `from` to `to`, shifting those in between by one; no reference changes.
    void move(size_t from, size_t to) {
        assert(from < items_.size() && to < items_.size());
        const auto begin = items_.begin();
        if (from < to)
            std::rotate(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(from) + 1,
                        begin + static_cast<std::ptrdiff_t>(to) + 1);
        else if (to < from)
            std::rotate(begin + static_cast<std::ptrdiff_t>(to), begin + static_cast<std::ptrdiff_t>(from),
                        begin + static_cast<std::ptrdiff_t>(from) + 1);
    }
    void replace(size_t index, T* item) {
        assert(item && index < items_.size());
        item->retain();
        T* old = items_[index];
        items_[index] = item;
        old->release();
    }
    void clear() {
        std::vector<T*> old;
        old.swap(items_);
        for (T* item : old) item->release();
    }

    bool contains(const T* item) const { return getIndex(item) >= 0; }
    std::ptrdiff_t getIndex(const T* item) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == item) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
    T* at(size_t index) const { return items_.at(index); }
    T* operator[](size_t index) const { return items_[index]; }
    T* front() const { return items_.front(); }
    T* back() const { return items_.back(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void reserve(size_t n) { items_.reserve(n); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::vector<T*>& raw() const { return items_; }

private:
    std::vector<T*> items_;
};

}  // namespace engine
