#pragma once
// Instant actions: they act once, at their first step (or when a sequence reaches them), and
// are done at once.

#include <functional>
#include <type_traits>

#include "platform/engine/action.h"
#include "platform/engine/types.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

protected:
    ActionInstant() = default;

private:
    bool done_ = false;
};

class Show : public ActionInstant {
public:
    static Show* create();
    virtual bool init() { return true; }
    Show* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    virtual bool init() { return true; }
    Hide* clone() const override;
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    virtual bool init() { return true; }
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
    void update(float t) override;
};

// Removes the target from its parent; with clean-up this also stops the target's actions,
// this one and the sequence around it included.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    virtual bool init(bool cleanup);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    bool cleanup_ = true;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    virtual bool init(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

private:
    Vec2 position_;
};

// Calls a function. The member-function form retains its object for the action's life, so a
// call that outlives the object's other owners cannot reach a freed object.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> function);
    // The method may belong to a base class of the object's.
    template <class T, class U>
    static CallFunc* create(T* object, void (U::*method)()) {
        static_assert(std::is_base_of_v<Ref, T> && std::is_base_of_v<U, T>, "the object must be an engine object");
        if (!object || !method) return nullptr;
        U* receiver = object;
        CallFunc* action = create([receiver, method] { (receiver->*method)(); });
        if (action) action->holdObject(object);
        return action;
    }
    ~CallFunc() override;

    virtual bool init(std::function<void()> function);
    CallFunc* clone() const override;
    // A call has no direction: its reverse is the same call.
    CallFunc* reverse() const override;
    void update(float t) override;
    virtual void execute();

protected:
    void holdObject(Ref* object) { assignRetained(object_, object); }
    Ref* heldObject() const { return object_; }

private:
    std::function<void()> function_;
    Ref* object_ = nullptr;
};

// Calls a function with the target node.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(std::function<void(Node*)> function);
    template <class T, class U>
    static CallFuncN* create(T* object, void (U::*method)(Node*)) {
        static_assert(std::is_base_of_v<Ref, T> && std::is_base_of_v<U, T>, "the object must be an engine object");
        if (!object || !method) return nullptr;
        U* receiver = object;
        CallFuncN* action = create([receiver, method](Node* node) { (receiver->*method)(node); });
        if (action) action->holdObject(object);
        return action;
    }

    using CallFunc::init;
    virtual bool init(std::function<void(Node*)> function);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;
    void execute() override;

private:
    std::function<void(Node*)> functionN_;
};

}  // namespace engine
