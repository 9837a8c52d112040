#pragma once
// A node that plays a skeleton's animations on numbered tracks, in virtual time.
//
// Each track has a current entry and a queue. `setAnimation` replaces the current entry at
// once and drops the queue; `addAnimation` queues an entry behind the last one (on an empty
// track it becomes current at once, starting after its delay). The node advances its tracks in
// its per-frame update (scheduled when it enters the running scene), by the frame time times
// its time scale; `update(dt)` may also be called directly.
//
// Completion: a non-looping entry completes once, when its time reaches the animation's
// length, and then holds its last pose; a looping entry completes at the end of every pass. The
// complete listener hears each completion with the number of completions so far. A queued
// entry takes over `delay` seconds after the entry before it next completes (for a looping one:
// at the end of its current pass); the finished entry holds still during the delay, and the
// time left over in a frame carries into the new entry. The end listener hears about a current
// entry when it is replaced (by the queue or `setAnimation`) or cleared; queued entries that
// never started are dropped silently.
//
// Listeners may change the tracks, or remove the node; a track changed by a listener goes on
// in the next frame.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/engine/node.h"
#include "platform/skeleton/skeleton_data.h"

namespace skeleton {

class SkeletonAnimation : public engine::Node {
public:
    using CompleteListener = std::function<void(int track, const std::string& name, int loopCount)>;
    using EndListener = std::function<void(int track, const std::string& name)>;

    // Null when data is null.
    static SkeletonAnimation* createWithData(SkeletonData* data);
    // Loads the files (not through the cache); null when either cannot be loaded.
    static SkeletonAnimation* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                             float scale = 1.0f);

    SkeletonAnimation() = default;
    ~SkeletonAnimation() override;
    using engine::Node::init;
    virtual bool init(SkeletonData* data);

    const char* typeName() const override { return "SkeletonAnimation"; }
    // "skeleton=hero.json anim=walk(loop) t=0.25 anim1=blink t1=0.1": tracks above 0 carry
    // their number.
    std::string describe() const override;

    SkeletonData* getSkeletonData() const { return data_; }

    // False (and nothing changes) for a negative track or an unknown animation.
    bool setAnimation(int track, const std::string& name, bool loop);
    bool addAnimation(int track, const std::string& name, bool loop, float delay = 0.0f);
    void clearTracks();
    void clearTrack(int track);

    // "" when the track is empty.
    std::string getCurrentAnimationName(int track = 0) const;
    // Whether the current entry has completed at least once; true for an empty track.
    bool isComplete(int track = 0) const;
    // Seconds into the current pass of the current entry; 0 when the track is empty.
    float getAnimationTime(int track = 0) const;
    // Queued entries behind the current one.
    size_t getQueuedCount(int track = 0) const;

    // Negative counts as 0.
    void setTimeScale(float scale) { timeScale_ = scale > 0.0f ? scale : 0.0f; }
    float getTimeScale() const { return timeScale_; }

    void setCompleteListener(CompleteListener listener) { completeListener_ = std::move(listener); }
    void setEndListener(EndListener listener) { endListener_ = std::move(listener); }

    void onEnter() override;
    void update(float dt) override;

private:
    struct Entry {
        const AnimationData* animation = nullptr;
        bool loop = false;
        float delay = 0.0f;  // before it starts: after becoming current, or after its predecessor
        float time = 0.0f;   // into the current pass
        int completions = 0;
        uint64_t serial = 0;
    };
    struct Track {
        std::optional<Entry> current;
        std::deque<Entry> queue;
        bool handingOver = false;  // the current entry is done; the queue's front waits out `wait`
        float wait = 0.0f;
    };

    Entry makeEntry(const AnimationData* animation, bool loop, float delay);
    void advanceTrack(int index, float seconds);
    // The current entry of a track, if it is still the one with that serial.
    Entry* liveEntry(int index, uint64_t serial);
    void notifyComplete(int track, const std::string& name, int loopCount);
    void notifyEnd(int track, const std::string& name);

    SkeletonData* data_ = nullptr;
    std::map<int, Track> tracks_;
    uint64_t nextSerial_ = 1;
    float timeScale_ = 1.0f;
    CompleteListener completeListener_;
    EndListener endListener_;
};

}  // namespace skeleton
