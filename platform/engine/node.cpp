#include "platform/engine/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/action_manager.h"
#include "platform/engine/director.h"
#include "platform/engine/event_dispatcher.h"
#include "platform/engine/gl_program.h"
#include "platform/engine/touch.h"

namespace engine {

namespace {
uint64_t g_nextOrderOfArrival = 1;

// Position of `child` in `children`, or -1. Children stay sorted by z, and those of one z by
// arrival (insertChild and reorderChild both give the child a new, highest arrival): the child
// is found by halving, and sought in the whole list only when it is not where the order says.
std::ptrdiff_t indexOfChild(const RefVector<Node>& children, const Node* child) {
    const auto& raw = children.raw();
    const int z = child->getLocalZOrder();
    const uint64_t arrival = child->getOrderOfArrival();
    auto at = std::lower_bound(raw.begin(), raw.end(), child, [z, arrival](const Node* n, const Node*) {
        return n->getLocalZOrder() < z || (n->getLocalZOrder() == z && n->getOrderOfArrival() < arrival);
    });
    if (at != raw.end() && *at == child) return at - raw.begin();
    return children.getIndex(child);
}

}  // namespace

Node::Node() {
    Director* director = Director::getInstance();
    scheduler_ = director->getScheduler();
    actionManager_ = director->getActionManager();
    eventDispatcher_ = director->getEventDispatcher();
    scheduler_->retain();
    actionManager_->retain();
    eventDispatcher_->retain();
}

Node::~Node() {
    safeRelease(glProgramState_);
    safeRelease(userObject_);
    userObject_ = nullptr;
    for (Node* child : children_) child->parent_ = nullptr;
    children_.clear();
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(static_cast<Ref*>(this));
    eventDispatcher_->removeEventListenersForTarget(this);
    eventDispatcher_->release();
    actionManager_->release();
    scheduler_->release();
}

Node* Node::create() { return createAutoreleased<Node>(); }

bool Node::init() { return true; }

// --- tree --------------------------------------------------------------------------------------

void Node::insertChild(Node* child, int localZOrder) {
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = g_nextOrderOfArrival++;
    const auto& raw = children_.raw();
    // Children stay sorted by z; a newcomer goes after every sibling of the same z.
    auto pos = std::upper_bound(raw.begin(), raw.end(), localZOrder,
                                [](int z, const Node* n) { return z < n->localZOrder_; });
    children_.insert(static_cast<size_t>(pos - raw.begin()), child);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    assert(child && child != this && !child->parent_ && "a node has one parent");
    if (!child || child == this || child->parent_) return;
    insertChild(child, localZOrder);
    child->tag_ = tag;
    child->setParent(this);
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) return;
    const int tag = child->tag_;
    addChild(child, localZOrder, tag);
    child->name_ = name;
}

void Node::addChild(Node* child) {
    if (child) addChild(child, child->localZOrder_, child->tag_);
}

void Node::addChild(Node* child, int localZOrder) {
    if (child) addChild(child, localZOrder, child->tag_);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_)
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::detachChild(size_t index, bool cleanup) {
    Node* child = children_[index];
    KeepAlive keep(child);
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    // The exit hooks may have reordered or removed siblings: look the child up again unless it
    // is still where it was.
    if (index < children_.size() && children_[index] == child)
        children_.erase(index);
    else
        children_.eraseObject(child);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    const std::ptrdiff_t index = indexOfChild(children_, child);
    if (index < 0) return;
    detachChild(static_cast<size_t>(index), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Detach from a copy: the hooks of one child may remove others.
    RefVector<Node> children = children_;
    for (Node* child : children) {
        if (child->parent_ != this) continue;
        removeChild(child, cleanup);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child) return;
    // Children stay sorted by z: the child is sought among those of its present z, and moved
    // in place behind every sibling of its new z (a battle reorders hundreds of units a step).
    const auto& raw = children_.raw();
    const int oldZ = child->localZOrder_;
    auto byZ = [](const Node* n, int z) { return n->localZOrder_ < z; };
    auto zBefore = [](int z, const Node* n) { return z < n->localZOrder_; };
    auto first = std::lower_bound(raw.begin(), raw.end(), oldZ, byZ);
    auto last = std::upper_bound(first, raw.end(), oldZ, zBefore);
    auto found = std::find(first, last, child);
    if (found == last) {
        const std::ptrdiff_t at = children_.getIndex(child);
        if (at < 0) return;
        KeepAlive keep(child);
        children_.erase(static_cast<size_t>(at));
        insertChild(child, localZOrder);
        return;
    }
    const size_t index = static_cast<size_t>(found - raw.begin());
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = g_nextOrderOfArrival++;
    size_t to = index;
    if (localZOrder >= oldZ) {
        to = static_cast<size_t>(std::upper_bound(found + 1, raw.end(), localZOrder, zBefore) - raw.begin()) - 1;
    } else {
        to = static_cast<size_t>(std::upper_bound(raw.begin(), found, localZOrder, zBefore) - raw.begin());
    }
    children_.move(index, to);
}

void Node::setLocalZOrder(int localZOrder) {
    if (parent_) {
        parent_->reorderChild(this, localZOrder);
    } else {
        localZOrder_ = localZOrder;
    }
}

// --- geometry ----------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) { position_ = position; }
void Node::setAnchorPoint(const Vec2& anchor) { anchorPoint_ = anchor; }
void Node::setContentSize(const Size& size) { contentSize_ = size; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchorPointForPosition_ = ignore; }

void Node::setScale(float scale) {
    scaleX_ = scale;
    scaleY_ = scale;
}

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) { scaleX_ = scaleX; }
void Node::setScaleY(float scaleY) { scaleY_ = scaleY; }
void Node::setRotation(float degreesClockwise) { rotation_ = degreesClockwise; }

bool Node::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->parent_)
        if (!node->visible_) return false;
    return true;
}

// --- colour ------------------------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    const uint8_t parentOpacity = (parent_ && parent_->cascadeOpacity_) ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    onDisplayedColorChanged();
    if (cascadeOpacity_)
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    const Color3B parentColor = (parent_ && parent_->cascadeColor_) ? parent_->displayedColor_ : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = {static_cast<uint8_t>(realColor_.r * parentColor.r / 255),
                       static_cast<uint8_t>(realColor_.g * parentColor.g / 255),
                       static_cast<uint8_t>(realColor_.b * parentColor.b / 255)};
    onDisplayedColorChanged();
    if (cascadeColor_)
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacity_ == enabled) return;
    cascadeOpacity_ = enabled;
    const uint8_t passed = enabled ? displayedOpacity_ : 255;
    for (Node* child : children_) child->updateDisplayedOpacity(passed);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColor_ == enabled) return;
    cascadeColor_ = enabled;
    const Color3B passed = enabled ? displayedColor_ : Color3B::WHITE;
    for (Node* child : children_) child->updateDisplayedColor(passed);
}

// --- transforms --------------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // Clockwise rotation in a y-up space, after scaling.
    AffineTransform t{c * scaleX_, -s * scaleX_, s * scaleY_, c * scaleY_, position_.x, position_.y};
    if (!ignoreAnchorPointForPosition_) {
        // The anchor point sits at the position.
        const Vec2 anchor = getAnchorPointInPoints();
        t.tx -= t.a * anchor.x + t.c * anchor.y;
        t.ty -= t.b * anchor.x + t.d * anchor.y;
    }
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().after(t);
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- lifecycle ---------------------------------------------------------------------------------

void Node::onEnter() {
    KeepAlive keep(this);
    transitionFinished_ = false;
    RefVector<Node> children = children_;
    for (Node* child : children)
        if (child->parent_ == this) child->onEnter();
    resume();
    running_ = true;
}

void Node::onEnterTransitionDidFinish() {
    KeepAlive keep(this);
    transitionFinished_ = true;
    RefVector<Node> children = children_;
    for (Node* child : children)
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    KeepAlive keep(this);
    RefVector<Node> children = children_;
    for (Node* child : children)
        if (child->parent_ == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    KeepAlive keep(this);
    pause();
    running_ = false;
    RefVector<Node> children = children_;
    for (Node* child : children)
        if (child->parent_ == this) child->onExit();
}

void Node::cleanup() {
    KeepAlive keep(this);
    stopAllActions();
    unscheduleAllCallbacks();
    RefVector<Node> children = children_;
    for (Node* child : children) child->cleanup();
}

// --- actions -----------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actionManager_->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager_->removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager_->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actionManager_->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actionManager_->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return actionManager_->getNumberOfRunningActionsInTarget(this); }

// --- scheduling --------------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    scheduler_->scheduleUpdate([this](float dt) { update(dt); }, static_cast<Ref*>(this), priority, !running_);
}

void Node::unscheduleUpdate() { scheduler_->unscheduleUpdate(static_cast<Ref*>(this)); }

void Node::update(float) {}

void Node::schedule(Scheduler::Callback callback, float interval, const std::string& key, unsigned repeat,
                    float delay) {
    scheduler_->schedule(std::move(callback), static_cast<Ref*>(this), key, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(Scheduler::Callback callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0.0f, key, 0, delay);
}

void Node::unschedule(const std::string& key) { scheduler_->unschedule(key, static_cast<Ref*>(this)); }

bool Node::isScheduled(const std::string& key) const {
    return scheduler_->isScheduled(key, static_cast<const Ref*>(this));
}

void Node::unscheduleAllCallbacks() { scheduler_->unscheduleAllForTarget(static_cast<Ref*>(this)); }

void Node::pause() {
    scheduler_->pauseTarget(static_cast<Ref*>(this));
    actionManager_->pauseTarget(this);
    eventDispatcher_->pauseEventListenersForTarget(this);
}

void Node::resume() {
    scheduler_->resumeTarget(static_cast<Ref*>(this));
    actionManager_->resumeTarget(this);
    eventDispatcher_->resumeEventListenersForTarget(this);
}

// --- shader ------------------------------------------------------------------------------------

void Node::setGLProgram(GLProgram* program) {
    if (!program) {
        setGLProgramState(nullptr);
        return;
    }
    // The same program keeps the uniform values already set.
    if (glProgramState_ && glProgramState_->getGLProgram() == program) return;
    setGLProgramState(GLProgramState::create(program));
}

GLProgram* Node::getGLProgram() const { return glProgramState_ ? glProgramState_->getGLProgram() : nullptr; }

void Node::setGLProgramState(GLProgramState* state) { assignRetained(glProgramState_, state); }

}  // namespace engine
