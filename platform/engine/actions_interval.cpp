/*
 * Turns frame time into changes of a node: elapsed time becomes a progress value t, and each
 * action maps t to a position, scale, rotation, visibility, opacity or colour.
 * `ActionInterval::step` computes t and hands it to the virtual `update`; containers turn t back
 * into seconds and give each inner action its own share, while `RepeatForever` forwards dt itself.
 * `startWithTarget` has to run before `update`, because that is where an action records the node's
 * state and a container resets its progress. Containers retain their inner actions until
 * destroyed, and compare `runId()` around inner calls to notice that their own run was ended from
 * inside one.
 */
#include "platform/engine/actions_interval.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/node.h"

namespace engine {

namespace {

// A frame with a huge dt over a RepeatForever of a tiny duration must still end.
constexpr int kMaxLoopsPerStep = 10000;

// Rounds to the nearest byte and clamps at both ends before the cast: 127.5 gives 128, 280 gives
// 255. The negated test also sends NaN to 0.
uint8_t toByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<uint8_t>(std::lround(value));
}

// `to` is an int so that a goal may lie outside 0..255; only the interpolated result is clamped.
// From 200 to 300, t = 0.5 gives 250 and t = 0.8 gives 280, cut to 255.
uint8_t lerpByte(uint8_t from, int to, float t) { return toByte(from + (to - from) * t); }

// One coordinate of a cubic Bezier curve in Bernstein form. It yields a at t = 0 and d at t = 1; b
// and c only pull the curve towards them. For 0, 0, 1, 1 at t = 0.5 the sum is 0.375 + 0.125 =
// 0.5.
float cubicBezier(float a, float b, float c, float d, float t) {
    const float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

void retainAll(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* action : actions) action->retain();
}

// Clears the list as well, so that no pointer stays behind after its reference was given up.
void releaseAll(std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* action : actions) action->release();
    actions.clear();
}

}  // namespace

// --- ActionInterval ----------------------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
    // The duration is the only thing set here; elapsed time and the done flag are reset at each
    // start, so one action can run many times.
    setDuration(duration);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    // The base start comes first, as the derived classes do too: they read the node's state only
    // after the timing has been reset.
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0f;
    done_ = false;
}

// Turns dt into progress. With a duration of 2, a first dt of 0.5 gives t = 0.25; once 2 seconds
// are reached t stays at 1.
void ActionInterval::step(float dt) {
    // A zero, negative or NaN dt adds nothing, so time never runs back. The sum is not capped at
    // the duration, because `RepeatForever` reads the excess to carry it into its next loop.
    if (dt > 0.0f) elapsed_ += dt;
    const float duration = getDuration();
    float t = 1.0f;
    // A duration of 0 skips the division and keeps t = 1.
    if (duration > 0.0f && elapsed_ < duration) t = std::min(1.0f, elapsed_ / duration);
    // Set before updating: the update may stop and restart this very action.
    done_ = t >= 1.0f;
    update(t);
}

// --- Sequence ----------------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

Sequence::~Sequence() { releaseAll(actions_); }

// Builds two parallel lists: durations 1, 0 and 2 give end times 1, 1 and 3, the last being the
// duration of the whole. An already filled sequence refuses a second init, which would otherwise
// append to the lists.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!actions_.empty()) return false;
    actions_.reserve(actions.size());
    ends_.reserve(actions.size());
    float end = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        actions_.push_back(action);
        end += action->getDuration();
        ends_.push_back(end);
    }
    if (actions_.empty()) return false;
    // Retained only once the list is complete and known not to be empty, so the early returns have
    // nothing to release. The destructor gives these references up.
    retainAll(actions_);
    return initWithDuration(end);
}

// Inner actions are cloned too, since each holds the state of its own run, such as elapsed time or
// a start position, and cannot serve two sequences at once.
Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    for (FiniteTimeAction* action : actions_) copies.push_back(action->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(actions_.size());
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // One inner action without a reverse makes the whole sequence irreversible; a partial list
        // would play something else.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No inner action starts here. The first update starts the first one, and the others wait for
    // their turn, so that a `MoveBy` in second place reads the position the first action left
    // behind.
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size()) {
        // Cleared before the call, so that a nested stop of this sequence does not stop the same
        // inner action twice.
        currentStarted_ = false;
        actions_[current_]->stop();
    }
    ActionInterval::stop();
}

// Finishes every inner action that the time has passed, then gives the current one its share. With
// durations 1 and 2, t = 0.5 means now = 1.5: the first gets update(1) and its stop, the second
// starts and gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
    // The id of this run. If it differs after an inner call, that call ended or restarted the
    // sequence, and `current_` and `currentStarted_` no longer belong to this loop.
    const unsigned run = runId();
    // At the end all remaining actions are finished whatever `now` says, so a rounding difference
    // between `now` and the last end time cannot leave one open.
    const bool atEnd = t >= 1.0f;
    const float now = std::max(t, 0.0f) * getDuration();
    while (current_ < actions_.size()) {
        FiniteTimeAction* action = actions_[current_];
        if (!currentStarted_) {
            // Set before the inner start, so that a stop of the sequence arriving from inside that
            // call still reaches this action.
            currentStarted_ = true;
            action->startWithTarget(target_);
        }
        const float duration = action->getDuration();
        if (!atEnd && duration > 0.0f && now < ends_[current_]) {
            const float begin = current_ > 0 ? ends_[current_ - 1] : 0.0f;
            // An easing may move t back to before this action began; the clamp then holds it at 0
            // while the finished actions stay finished.
            action->update(std::max(0.0f, now - begin) / duration);
            return;
        }
        action->update(1.0f);
        // `currentStarted_` was still true during the update, so a stop from inside it has already
        // stopped this action; going on would stop it again.
        if (runId() != run) return;
        // The sequence moves on before it calls stop, so that a nested `Sequence::stop` finds no
        // started action and leaves this one alone.
        currentStarted_ = false;
        ++current_;
        action->stop();
        if (runId() != run) return;
    }
}

// --- Spawn -------------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create(std::vector<FiniteTimeAction*>{first, second});
}

Spawn::~Spawn() { releaseAll(actions_); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!actions_.empty()) return false;
    actions_.reserve(actions.size());
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        actions_.push_back(action);
        longest = std::max(longest, action->getDuration());
    }
    if (actions_.empty()) return false;
    retainAll(actions_);
    // Ended until the first start, so a stop before any run touches no inner action.
    states_.assign(actions_.size(), State::Ended);
    return initWithDuration(longest);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    for (FiniteTimeAction* action : actions_) copies.push_back(action->clone());
    return create(copies);
}

// Pads each shorter reverse at the front. With durations 1 and 3, the reverse of the first becomes
// a delay of 2 followed by 1 second of action.
Spawn* Spawn::reverse() const {
    const float duration = getDuration();
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(actions_.size());
    for (FiniteTimeAction* action : actions_) {
        FiniteTimeAction* r = action->reverse();
        if (!r) return nullptr;
        // Played backwards, a shorter action ends with the others, so it starts late.
        if (r->getDuration() < duration)
            r = Sequence::createWithTwoActions(DelayTime::create(duration - r->getDuration()), r);
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (size_t i = 0; i < actions_.size(); ++i) {
        // Marked as running before its start, so that a stop of the spawn from inside the call
        // includes it.
        states_[i] = State::Running;
        actions_[i]->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (states_[i] != State::Running) continue;
        // Marked before the call, so that a nested stop skips it.
        states_[i] = State::Ended;
        actions_[i]->stop();
    }
    ActionInterval::stop();
}

// All inner actions share one clock. With durations 1 and 4, t = 0.5 means now = 2: the first gets
// update(1) and its stop, the second gets 2 / 4 = 0.5. An ended action is skipped from then on,
// even if t moves back.
void Spawn::update(float t) {
    const unsigned run = runId();
    const bool atEnd = t >= 1.0f;
    const float now = std::max(t, 0.0f) * getDuration();
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (states_[i] != State::Running) continue;
        FiniteTimeAction* action = actions_[i];
        const float duration = action->getDuration();
        // `now` is at least 0, so being below `duration` also means that the divisor is above 0.
        // An instant action therefore goes straight to update(1).
        if (!atEnd && now < duration) {
            action->update(now / duration);
            if (runId() != run) return;
            continue;
        }
        action->update(1.0f);
        if (runId() != run) return;
        // Ended before its stop is called, so that a nested `Spawn::stop` does not stop it a
        // second time.
        states_[i] = State::Ended;
        action->stop();
        if (runId() != run) return;
    }
}

// --- Repeat ------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createAutoreleased<Repeat>(action, times);
}

Repeat::~Repeat() { safeRelease(inner_); }

// The inner action is retained and a second init is refused. With 0 times the duration is 0 and
// the update loop has nothing to run, so the inner action is never started.
bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action || inner_) return false;
    assignRetained(inner_, action);
    times_ = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action is started by the first update and again at the head of each loop, so a
    // relative action builds on where the previous loop ended.
    loopsDone_ = 0;
    innerStarted_ = false;
}

void Repeat::stop() {
    if (innerStarted_) {
        innerStarted_ = false;
        inner_->stop();
    }
    ActionInterval::stop();
}

// Works like `Sequence::update` with equal slices. For 3 loops of 2 seconds, t = 0.75 means now =
// 4.5: loops 0 and 1 are finished as needed, and loop 2, which begins at 4, gets 0.5 / 2 = 0.25.
void Repeat::update(float t) {
    const unsigned run = runId();
    const bool atEnd = t >= 1.0f;
    const float now = std::max(t, 0.0f) * getDuration();
    const float duration = inner_->getDuration();
    while (loopsDone_ < times_) {
        if (!innerStarted_) {
            innerStarted_ = true;
            inner_->startWithTarget(target_);
        }
        const float begin = duration * static_cast<float>(loopsDone_);
        // With an inner duration of 0 this test fails every time, so all remaining loops run
        // within one update.
        if (!atEnd && duration > 0.0f && now < begin + duration) {
            inner_->update(std::max(0.0f, now - begin) / duration);
            return;
        }
        inner_->update(1.0f);
        if (runId() != run) return;
        // The loop is counted as over before the inner stop, so that a nested `Repeat::stop` does
        // not stop it again.
        innerStarted_ = false;
        ++loopsDone_;
        inner_->stop();
        if (runId() != run) return;
    }
}

// --- RepeatForever -----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

RepeatForever::~RepeatForever() { safeRelease(inner_); }

// Sets no duration, as this action has no end. It needs an `ActionInterval` because `step` reads
// the inner elapsed time and duration.
bool RepeatForever::init(ActionInterval* action) {
    if (!action || inner_) return false;
    assignRetained(inner_, action);
    return true;
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Started at once, unlike in `Repeat`, because `step` passes dt to the inner action without a
    // check that it has started.
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// Carries the time beyond each loop's end into the next. With an inner duration of 0.5 and dt =
// 1.2, the first loop leaves 0.7, the second 0.2, and the third stands at 0.2 when the frame ends.
void RepeatForever::step(float dt) {
    const unsigned run = runId();
    inner_->step(dt);
    // The run check comes first: if the inner step ended this run, the inner action must not be
    // started again.
    for (int loops = 0; runId() == run && inner_->isDone(); ++loops) {
        // Read before the restart, which sets the elapsed time back to 0.
        const float left = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // An inner action of duration 0 runs once a frame, not endlessly within one.
        if (!(inner_->getDuration() > 0.0f) || !(left > 0.0f) || loops >= kMaxLoopsPerStep) return;
        inner_->step(left);
    }
}

// --- DelayTime ---------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }
bool DelayTime::init(float duration) { return initWithDuration(duration); }
DelayTime* DelayTime::clone() const { return create(getDuration()); }
DelayTime* DelayTime::reverse() const { return create(getDuration()); }
// Nothing to change on the node; only the duration counts, as a gap in a sequence or the padding
// in `Spawn::reverse`.
void DelayTime::update(float) {}

// --- MoveBy, MoveTo ----------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

MoveBy* MoveBy::clone() const { return create(getDuration(), delta_); }
MoveBy* MoveBy::reverse() const { return create(getDuration(), -delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getPosition();
}

void MoveBy::update(float t) {
    // Computed from the recorded start rather than added to the current position, so the result
    // does not depend on the frame rate.
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    // The real delta depends on where the node stands and is worked out at each start; until then
    // it is zero.
    return MoveBy::init(duration, Vec2());
}

MoveTo* MoveTo::clone() const { return create(getDuration(), end_); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs `start_`, so the base start has to come first.
    delta_ = end_ - start_;
}

void MoveTo::update(float t) {
    // The goal is set directly at the end, as start + (goal - start) can differ from it by
    // rounding.
    if (target_) target_->setPosition(t >= 1.0f ? end_ : start_ + delta_ * t);
}

// --- JumpBy, JumpTo ----------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createAutoreleased<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    delta_ = delta;
    height_ = height;
    // A negative count becomes 0, which makes a plain straight move.
    jumps_ = std::max(0, jumps);
    return initWithDuration(duration);
}

JumpBy* JumpBy::clone() const { return create(getDuration(), delta_, height_, jumps_); }
JumpBy* JumpBy::reverse() const { return create(getDuration(), -delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getPosition();
    end_ = start_ + delta_;
}

void JumpBy::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setPosition(end_);
        return;
    }
    // Each hop is a parabola that peaks at `height_` halfway.
    const float hop = jumps_ > 0 ? std::fmod(t * static_cast<float>(jumps_), 1.0f) : 0.0f;
    // The factor 4 makes the peak equal `height_`, since hop * (1 - hop) is at most 0.25. With 2
    // jumps of height 10, t = 0.125 gives hop = 0.25 and a lift of 7.5, and t = 0.25 gives hop =
    // 0.5 and the full 10.
    const float lift = 4.0f * height_ * hop * (1.0f - hop);
    target_->setPosition(start_ + Vec2(delta_.x * t, delta_.y * t + lift));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createAutoreleased<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    // Kept apart from `delta_`, which every start overwrites, so that `clone` can still pass on
    // the original goal.
    goal_ = position;
    return JumpBy::init(duration, Vec2(), height, jumps);
}

JumpTo* JumpTo::clone() const { return create(getDuration(), goal_, height_, jumps_); }

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Replaces what the base start derived from the old delta; the inherited update then needs no
    // change.
    delta_ = goal_ - start_;
    end_ = goal_;
}

// --- BezierBy, BezierTo ------------------------------------------------------------------------

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const BezierConfig& config) {
    config_ = config;
    return initWithDuration(duration);
}

BezierBy* BezierBy::clone() const { return create(getDuration(), config_); }

BezierBy* BezierBy::reverse() const {
    // The same curve walked from its end: the control points swap, seen from the end.
    const Vec2 back = -config_.endPosition;
    // For an end of (10, 0) with control points (2, 5) and (8, 5), this gives an end of (-10, 0)
    // with control points (-2, 5) and (-8, 5).
    return create(getDuration(), {back, config_.controlPoint_2 + back, config_.controlPoint_1 + back});
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getPosition();
    end_ = start_ + config_.endPosition;
}

void BezierBy::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setPosition(end_);
        return;
    }
    // The first point is 0 because the curve is relative to `start_`, which is added afterwards.
    const float x = cubicBezier(0.0f, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t);
    const float y = cubicBezier(0.0f, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t);
    target_->setPosition(start_ + Vec2(x, y));
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const BezierConfig& config) {
    absolute_ = config;
    return BezierBy::init(duration, BezierConfig{});
}

BezierTo* BezierTo::clone() const { return create(getDuration(), absolute_); }

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // Converted anew at each start, from `absolute_` and not from the last `config_`, so a
    // repeated run from another place still heads for the same points.
    config_ = {absolute_.endPosition - start_, absolute_.controlPoint_1 - start_, absolute_.controlPoint_2 - start_};
    end_ = absolute_.endPosition;
}

// --- ScaleTo, ScaleBy --------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return createAutoreleased<ScaleTo>(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    argX_ = scaleX;
    argY_ = scaleY;
    return initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const { return create(getDuration(), argX_, argY_); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) {
        startX_ = target->getScaleX();
        startY_ = target->getScaleY();
    }
    // Copied into separate end values so that `ScaleBy` can put its own there and share this
    // class's update.
    endX_ = argX_;
    endY_ = argY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setScale(endX_, endY_);
        return;
    }
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return createAutoreleased<ScaleBy>(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleBy>(duration, scaleX, scaleY);
}

ScaleBy* ScaleBy::clone() const { return create(getDuration(), argX_, argY_); }

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 has no inverse, and one such axis is enough to rule out the reverse.
    if (argX_ == 0.0f || argY_ == 0.0f) return nullptr;
    return create(getDuration(), 1.0f / argX_, 1.0f / argY_);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Overwrites the goal set by the base start, where the factor was taken as a goal: a start of
    // 2 and a factor of 1.5 end at 3.
    endX_ = startX_ * argX_;
    endY_ = startY_ * argY_;
}

// --- RotateTo, RotateBy ------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) { return createAutoreleased<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    goal_ = degrees;
    return initWithDuration(duration);
}

RotateTo* RotateTo::clone() const { return create(getDuration(), goal_); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getRotation();
    // The short way round: the turn lies in -180..180.
    delta_ = std::remainder(goal_ - start_, 360.0f);
    // A non-finite angle makes the remainder NaN; with 0 the updates before the end add nothing to
    // the start angle.
    if (!std::isfinite(delta_)) delta_ = 0.0f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(t >= 1.0f ? goal_ : start_ + delta_ * t);
}

RotateBy* RotateBy::create(float duration, float degrees) { return createAutoreleased<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    delta_ = degrees;
    return initWithDuration(duration);
}

RotateBy* RotateBy::clone() const { return create(getDuration(), delta_); }
RotateBy* RotateBy::reverse() const { return create(getDuration(), -delta_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getRotation();
}

void RotateBy::update(float t) {
    // The angle is not wrapped, so 720 degrees make two full turns.
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// --- Blink -------------------------------------------------------------------------------------

Blink* Blink::create(float duration, int times) { return createAutoreleased<Blink>(duration, times); }

bool Blink::init(float duration, int times) {
    times_ = std::max(0, times);
    return initWithDuration(duration);
}

Blink* Blink::clone() const { return create(getDuration(), times_); }
Blink* Blink::reverse() const { return create(getDuration(), times_); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) originalVisible_ = target->isVisible();
}

void Blink::stop() {
    // Needed after a full run as well as after an early stop, since the last update may have left
    // the node hidden.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

void Blink::update(float t) {
    // With 0 blinks the visibility is left alone, and the division below is never reached.
    if (!target_ || times_ == 0) return;
    // Each blink is hidden for the first half of its slice and shown for the second.
    const float slice = 1.0f / static_cast<float>(times_);
    // With 2 blinks the slice is 0.5: t = 0.2 is hidden, t = 0.3 is shown, and t = 0.6 is 0.1 into
    // the second slice and hidden again.
    const float into = std::fmod(std::max(t, 0.0f), slice);
    target_->setVisible(into > slice / 2.0f);
}

// --- FadeTo, FadeIn, FadeOut -------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    goal_ = opacity;
    return initWithDuration(duration);
}

FadeTo* FadeTo::clone() const { return create(getDuration(), goal_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) target_->setOpacity(t >= 1.0f ? goal_ : lerpByte(start_, goal_, t));
}

FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration); }
// Only the goal is fixed; the fade starts from the opacity the node has, so one already at 255
// shows no change.
bool FadeIn::init(float duration) { return FadeTo::init(duration, 255); }
FadeIn* FadeIn::clone() const { return create(getDuration()); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(getDuration()); }

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration); }
bool FadeOut::init(float duration) { return FadeTo::init(duration, 0); }
FadeOut* FadeOut::clone() const { return create(getDuration()); }
// Fades to full opacity, not to the value the node had before the fade out, which is not known
// here.
FadeTo* FadeOut::reverse() const { return FadeIn::create(getDuration()); }

// --- TintTo, TintBy ----------------------------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return createAutoreleased<TintTo>(duration, red, green, blue);
}

bool TintTo::init(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    goal_ = {red, green, blue};
    return initWithDuration(duration);
}

TintTo* TintTo::clone() const { return create(getDuration(), goal_.r, goal_.g, goal_.b); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setColor(goal_);
        return;
    }
    target_->setColor(
        {lerpByte(start_.r, goal_.r, t), lerpByte(start_.g, goal_.g, t), lerpByte(start_.b, goal_.b, t)});
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    return createAutoreleased<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    deltaR_ = deltaRed;
    deltaG_ = deltaGreen;
    deltaB_ = deltaBlue;
    return initWithDuration(duration);
}

TintBy* TintBy::clone() const { return create(getDuration(), deltaR_, deltaG_, deltaB_); }

TintBy* TintBy::reverse() const {
    return create(getDuration(), static_cast<int16_t>(-deltaR_), static_cast<int16_t>(-deltaG_),
                  static_cast<int16_t>(-deltaB_));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) start_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) return;
    // The sum is an int and may leave 0..255; `lerpByte` clamps each step. A red of 200 with a
    // delta of 100 reaches 255 at t = 0.55 and stays there.
    target_->setColor({lerpByte(start_.r, start_.r + deltaR_, t), lerpByte(start_.g, start_.g + deltaG_, t),
                       lerpByte(start_.b, start_.b + deltaB_, t)});
}

}  // namespace engine
