#include "platform/engine/animation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
    return createAutoreleased<AnimationFrame>(frame, delayUnits);
}

bool AnimationFrame::init(SpriteFrame* frame, float delayUnits) {
    if (!frame) return false;
    assignRetained(frame_, frame);
    delayUnits_ = delayUnits > 0.0f ? delayUnits : 1.0f;
    return true;
}

AnimationFrame::~AnimationFrame() { safeRelease(frame_); }

Animation* Animation::create() { return createAutoreleased<Animation>(); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    return createAutoreleased<Animation>(frames, delay, loops);
}

Animation* Animation::createWithSpriteFrames(const RefVector<SpriteFrame>& frames, float delay, unsigned loops) {
    return createAutoreleased<Animation>(frames.raw(), delay, loops);
}

Animation* Animation::createWithAnimationFrames(const RefVector<AnimationFrame>& frames, float delayPerUnit,
                                                unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init() { return true; }

bool Animation::init(const RefVector<AnimationFrame>& frames, float delayPerUnit, unsigned loops) {
    delayPerUnit_ = delayPerUnit > 0.0f ? delayPerUnit : 0.0f;
    loops_ = loops;
    frames_ = frames;
    for (const AnimationFrame* entry : frames_) totalDelayUnits_ += entry->getDelayUnits();
    return true;
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    delayPerUnit_ = delay > 0.0f ? delay : 0.0f;
    loops_ = loops;
    for (SpriteFrame* frame : frames) addSpriteFrame(frame);
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (AnimationFrame* entry = AnimationFrame::create(frame, 1.0f)) {
        frames_.pushBack(entry);
        totalDelayUnits_ += entry->getDelayUnits();
    }
}

Animate* Animate::create(Animation* animation) { return createAutoreleased<Animate>(animation); }

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    const float loops = static_cast<float>(animation->getLoops());
    if (!initWithDuration(animation->getDuration() * loops)) return false;
    assignRetained(animation_, animation);
    splitTimes_.clear();
    splitTimes_.reserve(animation->getFrames().size());
    const float total = animation->getTotalDelayUnits();
    float units = 0.0f;
    for (const AnimationFrame* frame : animation->getFrames()) {
        splitTimes_.push_back(total > 0.0f ? units / total : 0.0f);
        units += frame->getDelayUnits();
    }
    splitsAscend_ = std::is_sorted(splitTimes_.begin(), splitTimes_.end()) &&
                    std::all_of(splitTimes_.begin(), splitTimes_.end(), [](float s) { return s == s; });
    return true;
}

Animate::~Animate() {
    safeRelease(animation_);
    safeRelease(originalFrame_);
}

Animate* Animate::clone() const { return Animate::create(animation_); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A new start may be on a new node at the address of an old one: the cast is made again.
    spriteOf_ = nullptr;
    sprite_ = nullptr;
    currentFrame_ = -1;
    executedLoops_ = 0;
    safeRelease(originalFrame_);
    originalFrame_ = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target); sprite && animation_->getRestoreOriginalFrame()) {
        originalFrame_ = sprite->getSpriteFrame();
        safeRetain(originalFrame_);
    }
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(target_); sprite && originalFrame_) sprite->setSpriteFrame(originalFrame_);
    ActionInterval::stop();
}

void Animate::castTarget() {
    spriteOf_ = target_;
    sprite_ = dynamic_cast<Sprite*>(target_);
}

void Animate::update(float t) {
    Sprite* sprite = targetSprite();
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    const unsigned loops = animation_->getLoops();
    if (loops > 1 && t < 1.0f) {
        // Which loop we are in, and how far into it.
        const float scaled = t * static_cast<float>(loops);
        const unsigned loop = static_cast<unsigned>(scaled);
        if (loop > executedLoops_) {
            executedLoops_ = loop;
            currentFrame_ = -1;
        }
        t = std::fmod(scaled, 1.0f);
    }
    // Show the last frame whose start has been reached; at the very end that is the last one.
    int index = 0;
    const size_t shown = static_cast<size_t>(currentFrame_);
    if (splitsAscend_ && currentFrame_ >= 0 && shown < splitTimes_.size() && splitTimes_[shown] <= t &&
        (shown + 1 == splitTimes_.size() || t < splitTimes_[shown + 1])) {
        // Most steps stay within the frame shown: it is still the last one started.
        index = currentFrame_;
    } else if (splitsAscend_ && t == t) {
        // Ascending starts: the last one at or before t is found by halving.
        const auto after = std::upper_bound(splitTimes_.begin(), splitTimes_.end(), t);
        index = std::max(static_cast<int>(after - splitTimes_.begin()) - 1, 0);
    } else {
        for (size_t i = 0; i < splitTimes_.size(); ++i)
            if (splitTimes_[i] <= t) index = static_cast<int>(i);
    }
    if (t >= 1.0f) index = static_cast<int>(frames.size()) - 1;
    if (index != currentFrame_) {
        currentFrame_ = index;
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)]->getSpriteFrame());
    }
}

}  // namespace engine
