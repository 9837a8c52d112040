#pragma once
// Frame animation: a list of sprite frames shown one after another on a sprite.
//
// An Animation is the data (frames, seconds per frame unit, loops, whether the sprite gets its
// original frame back at the end); Animate is the action that plays it. Frame i of n shows from
// the time i / n of one loop; the last frame stays up to the loop's end.

#include <vector>

#include "platform/engine/actions_interval.h"
#include "platform/engine/ref.h"

namespace engine {

class Sprite;
class SpriteFrame;

class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits);
    bool init(SpriteFrame* frame, float delayUnits);
    ~AnimationFrame() override;

    SpriteFrame* getSpriteFrame() const { return frame_; }
    float getDelayUnits() const { return delayUnits_; }

private:
    SpriteFrame* frame_ = nullptr;
    float delayUnits_ = 1.0f;
};

class Animation : public Ref {
public:
    static Animation* create();
    // Every frame lasts `delay` seconds; null frames are skipped.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned loops = 1);
    static Animation* createWithSpriteFrames(const RefVector<SpriteFrame>& frames, float delay = 0.0f,
                                             unsigned loops = 1);
    // Shares the given frame entries (they never change once made); `delayPerUnit` seconds per
    // delay unit.
    static Animation* createWithAnimationFrames(const RefVector<AnimationFrame>& frames, float delayPerUnit,
                                                unsigned loops = 1);
    bool init();
    bool init(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops);
    bool init(const RefVector<AnimationFrame>& frames, float delayPerUnit, unsigned loops);

    void addSpriteFrame(SpriteFrame* frame);
    const RefVector<AnimationFrame>& getFrames() const { return frames_; }

    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

    float getTotalDelayUnits() const { return totalDelayUnits_; }
    // One loop's length in seconds.
    float getDuration() const { return totalDelayUnits_ * delayPerUnit_; }

private:
    RefVector<AnimationFrame> frames_;
    float delayPerUnit_ = 0.0f;
    float totalDelayUnits_ = 0.0f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

// Plays an animation on a Sprite target (other nodes are left alone).
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;

    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    Animation* getAnimation() const { return animation_; }
    // The frame index shown last, -1 before the first.
    int getCurrentFrameIndex() const { return currentFrame_; }

private:
    // The target as a sprite (null when it is none), looked up once per target rather than in
    // every frame of every running animation.
    Sprite* targetSprite() {
        if (target_ != spriteOf_) castTarget();
        return sprite_;
    }
    void castTarget();

    Animation* animation_ = nullptr;
    std::vector<float> splitTimes_;  // start of each frame, as a fraction of one loop
    bool splitsAscend_ = false;      // no start before the one ahead of it, none undefined
    Node* spriteOf_ = nullptr;  // the target the cast below was made for
    Sprite* sprite_ = nullptr;
    SpriteFrame* originalFrame_ = nullptr;
    int currentFrame_ = -1;
    unsigned executedLoops_ = 0;
};

}  // namespace engine
