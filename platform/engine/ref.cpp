/*
 * Queues objects in one shared pool and later drops one reference for each time an object was
 * queued.
 */
#include "platform/engine/ref.h"

#include <algorithm>

namespace engine {

Ref::~Ref() = default;

Ref* Ref::autorelease() {
    ReleasePool::instance().add(this);
    return this;
}

ReleasePool& ReleasePool::instance() {
    static ReleasePool pool;
    return pool;
}

void ReleasePool::add(Ref* object) {
    assert(object);
    objects_.push_back(object);
}

void ReleasePool::drain() {
    // A destructor run by the loop below may call back here; that nested call returns at once.
    if (draining_) return;
    draining_ = true;
    std::vector<Ref*> batch;
    // Emptying the list first lets destructors add objects without invalidating the loop.
    batch.swap(objects_);
    for (Ref* object : batch) object->release();
    draining_ = false;
}

bool ReleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
