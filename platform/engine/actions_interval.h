#pragma once
// Actions that take time, and the containers that combine actions.
//
// Timing. An interval action adds each frame's dt to its elapsed time and calls
// update(min(1, elapsed / duration)) - the first step already counts its dt; a duration of 0
// runs update(1) at the first step. It is done once update(1) has run.
//
// Containers run each inner action, in every run of theirs, exactly once through its start,
// its update(1) and its stop, however large the frame's dt: a sequence whose dt jumps over an
// inner action, an instant one included, still starts, ends and stops it, and the time beyond
// an inner action's end goes to the next one (and to the next loop of a repeat). An inner
// action starts when the time first reaches it. When a game callback inside a container stops
// the container (say, by stopping the node's actions or removing the node with clean-up),
// nothing after the callback runs. Time only goes forward inside a sequence or a repeat: an
// easing that dips back below a boundary does not rewind finished inner actions.
//
// Relative actions (MoveBy, ScaleBy, RotateBy, JumpBy, BezierBy, TintBy) work from the target's
// state at their start; the "To" forms end exactly at their goal.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/engine/action.h"
#include "platform/engine/types.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

    void startWithTarget(Node* target) override;
    // Final: a container steps its inner actions through these without a virtual call.
    bool isDone() const final { return done_; }
    void step(float dt) final;
    float getElapsed() const { return elapsed_; }

protected:
    ActionInterval() = default;
    bool initWithDuration(float duration);

private:
    float elapsed_ = 0.0f;
    bool done_ = false;
};

// --- containers --------------------------------------------------------------------------------

// Runs its actions one after the other.
class Sequence : public ActionInterval {
public:
    // The list ends at the first null: Sequence::create(a, b, c, nullptr).
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More... more) {
        static_assert((std::is_convertible_v<More, FiniteTimeAction*> && ...),
                      "Sequence::create takes actions and a closing nullptr");
        std::vector<FiniteTimeAction*> actions;
        actions.reserve(1 + sizeof...(More));
        bool open = true;
        auto take = [&](FiniteTimeAction* action) {
            if (!action) open = false;
            if (open) actions.push_back(action);
        };
        take(first);
        (take(static_cast<FiniteTimeAction*>(more)), ...);
        return create(actions);
    }
    // Null entries are skipped; null when no action is left.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Sequence() override;

    virtual bool init(const std::vector<FiniteTimeAction*>& actions);
    Sequence* clone() const override;
    // The inner reverses in the opposite order; null when one of them has none.
    Sequence* reverse() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    size_t size() const { return actions_.size(); }

private:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<float> ends_;  // end time of each action from the start of the sequence
    size_t current_ = 0;  // the first action that has not ended in this run
    bool currentStarted_ = false;
};

// Runs its actions side by side; it lasts as long as the longest one.
class Spawn : public ActionInterval {
public:
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More... more) {
        static_assert((std::is_convertible_v<More, FiniteTimeAction*> && ...),
                      "Spawn::create takes actions and a closing nullptr");
        std::vector<FiniteTimeAction*> actions;
        actions.reserve(1 + sizeof...(More));
        bool open = true;
        auto take = [&](FiniteTimeAction* action) {
            if (!action) open = false;
            if (open) actions.push_back(action);
        };
        take(first);
        (take(static_cast<FiniteTimeAction*>(more)), ...);
        return create(actions);
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    ~Spawn() override;

    virtual bool init(const std::vector<FiniteTimeAction*>& actions);
    Spawn* clone() const override;
    // The inner reverses, the shorter ones delayed so that all end together; null when one of
    // them has no reverse.
    Spawn* reverse() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    size_t size() const { return actions_.size(); }

private:
    enum class State : uint8_t { Running, Ended };
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<State> states_;
};

// Runs an action a number of times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    virtual bool init(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    Repeat* reverse() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return inner_; }
    unsigned getTimes() const { return times_; }

private:
    FiniteTimeAction* inner_ = nullptr;  // retained
    unsigned times_ = 0;
    unsigned loopsDone_ = 0;
    bool innerStarted_ = false;
};

// Runs an action again and again; never done. An inner action of duration 0 runs once a frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;

    virtual bool init(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;

    ActionInterval* getInnerAction() const { return inner_; }

private:
    ActionInterval* inner_ = nullptr;  // retained
};

// --- timing ------------------------------------------------------------------------------------

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    virtual bool init(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;
};

// --- position ----------------------------------------------------------------------------------

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    virtual bool init(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_;
    Vec2 start_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position) override;
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 end_;
};

// Hops along the way: `jumps` arcs of the given height.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    virtual bool init(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_;
    Vec2 start_;
    Vec2 end_;
    float height_ = 0.0f;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps) override;
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec2 goal_;
};

// A cubic Bezier curve from the start position through two control points to the end.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// The points are relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    virtual bool init(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig config_;  // relative to start_ while running
    Vec2 start_;
    Vec2 end_;
};

// The points are in the parent's space.
class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config) override;
    BezierTo* clone() const override;
    BezierTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    BezierConfig absolute_;
};

// --- scale and rotation ------------------------------------------------------------------------

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    virtual bool init(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float argX_ = 1.0f;  // the goal here, the factor in ScaleBy
    float argY_ = 1.0f;
    float startX_ = 1.0f;
    float startY_ = 1.0f;
    float endX_ = 1.0f;
    float endY_ = 1.0f;
};

// Multiplies the scale at the start.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    // By the inverse factors; null for a factor of 0.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

// Turns the short way (at most 180 degrees) to the goal, clockwise degrees.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    virtual bool init(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float goal_ = 0.0f;
    float start_ = 0.0f;
    float delta_ = 0.0f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    virtual bool init(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float delta_ = 0.0f;
    float start_ = 0.0f;
};

// --- visibility, opacity and colour ------------------------------------------------------------

// Toggles visibility `times` times; the target gets its visibility back when the blink stops.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    virtual bool init(float duration, int times);
    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int times_ = 1;
    bool originalVisible_ = true;
};

// From the opacity at the start to the goal.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    virtual bool init(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t goal_ = 255;
    uint8_t start_ = 255;
};

// To full opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    using FadeTo::init;
    virtual bool init(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

// To transparent.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    using FadeTo::init;
    virtual bool init(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    virtual bool init(float duration, uint8_t red, uint8_t green, uint8_t blue);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B goal_;
    Color3B start_;
};

// Adds to each channel of the colour at the start (clamped to 0..255).
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    virtual bool init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int16_t deltaR_ = 0;
    int16_t deltaG_ = 0;
    int16_t deltaB_ = 0;
    Color3B start_;
};

}  // namespace engine
