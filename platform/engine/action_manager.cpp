#include "platform/engine/action_manager.h"

#include <algorithm>

#include "platform/engine/action.h"
#include "platform/engine/node.h"

namespace engine {

namespace {
constexpr size_t kMaxSpareEntries = 256;
}

ActionManager::ActionManager() { index_.reserve(256); }

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::TargetEntry* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

ActionManager::TargetEntry* ActionManager::newEntry(Node* target, bool paused) {
    std::unique_ptr<TargetEntry> entry;
    if (!spare_.empty()) {
        entry = std::move(spare_.back());
        spare_.pop_back();
    } else {
        entry = std::make_unique<TargetEntry>();
    }
    entry->target = target;
    entry->actions.clear();
    entry->live = 0;
    entry->due = 0;
    entry->paused = paused;
    entry->dead = false;
    entry->holes = false;
    TargetEntry* raw = entry.get();
    targets_.push_back(std::move(entry));
    index_[target] = raw;
    return raw;
}

void ActionManager::retire(TargetEntry& entry) {
    if (!entry.dead) {
        entry.dead = true;
        index_.erase(entry.target);
        ++garbage_;
    }
    needsCompaction_ = true;
}

void ActionManager::detach(TargetEntry& entry, size_t index) {
    Action* action = entry.actions[index];
    // Unlinked before it stops: stop() may call back into the manager.
    entry.actions[index] = nullptr;
    entry.holes = true;
    needsCompaction_ = true;
    ++garbage_;
    --running_;
    if (--entry.live == 0) retire(entry);
    action->stop();
    action->release();
}

void ActionManager::compact() {
    needsCompaction_ = false;
    garbage_ = 0;
    size_t kept = 0;
    for (size_t i = 0; i < targets_.size(); ++i) {
        std::unique_ptr<TargetEntry>& slot = targets_[i];
        if (slot->dead) {
            slot->actions.clear();
            slot->target = nullptr;
            if (spare_.size() < kMaxSpareEntries) spare_.push_back(std::move(slot));
            continue;
        }
        if (slot->holes) {
            std::erase(slot->actions, nullptr);
            slot->holes = false;
        }
        if (kept != i) targets_[kept] = std::move(slot);
        ++kept;
    }
    targets_.resize(kept);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Busy busy(*this);
    if (TargetEntry* current = find(action->getOriginalTarget())) {
        if (std::find(current->actions.begin(), current->actions.end(), action) != current->actions.end()) return;
    }
    TargetEntry* entry = find(target);
    if (!entry) entry = newEntry(target, paused);
    action->retain();
    entry->actions.push_back(action);
    ++entry->live;
    ++running_;
    action->startWithTarget(target);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    TargetEntry* entry = find(target);
    if (!entry) return;
    Busy busy(*this);
    // Out of the index first: actions added from the stops below belong to a new entry.
    retire(*entry);
    for (size_t i = 0; i < entry->actions.size(); ++i)
        if (entry->actions[i]) detach(*entry, i);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    TargetEntry* entry = find(action->getOriginalTarget());
    if (!entry) return;
    Busy busy(*this);
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i] == action) {
            detach(*entry, i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::INVALID_TAG) return;
    TargetEntry* entry = find(target);
    if (!entry) return;
    Busy busy(*this);
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        Action* action = entry->actions[i];
        if (action && action->getTag() == tag) {
            detach(*entry, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (tag == Action::INVALID_TAG) return;
    TargetEntry* entry = find(target);
    if (!entry) return;
    Busy busy(*this);
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        Action* action = entry->actions[i];
        if (action && action->getTag() == tag) detach(*entry, i);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::INVALID_TAG) return nullptr;
    const TargetEntry* entry = find(target);
    if (!entry) return nullptr;
    for (Action* action : entry->actions)
        if (action && action->getTag() == tag) return action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetEntry* entry = find(target);
    return entry ? entry->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetEntry* entry = find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* entry = find(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const TargetEntry* entry = find(target);
    return entry && entry->paused;
}

void ActionManager::removeAllActions() {
    Busy busy(*this);
    for (size_t t = 0; t < targets_.size(); ++t) {
        TargetEntry* entry = targets_[t].get();
        if (entry->dead) continue;
        retire(*entry);
        for (size_t i = 0; i < entry->actions.size(); ++i)
            if (entry->actions[i]) detach(*entry, i);
    }
}

void ActionManager::update(float dt) {
    // Once a frame everything marked goes, however little it is.
    Busy busy(*this, true);
    // Targets and actions that arrive during this pass wait for the next frame, also those of
    // targets whose turn comes later in the pass.
    const size_t targetCount = targets_.size();
    for (size_t t = 0; t < targetCount; ++t) targets_[t]->due = targets_[t]->actions.size();
    for (size_t t = 0; t < targetCount; ++t) {
        TargetEntry* entry = targets_[t].get();
        if (entry->dead || entry->paused) continue;
        Node* target = entry->target;
        // A callback may drop the last other reference to the node.
        target->retain();
        for (size_t i = 0; i < entry->due && !entry->dead && !entry->paused; ++i) {
            Action* action = entry->actions[i];
            if (!action) continue;
            action->retain();
            action->step(dt);
            // The step may have removed the action (or removed and added it again).
            if (entry->actions[i] == action && action->isDone()) detach(*entry, i);
            action->release();
        }
        target->release();
    }
}

}  // namespace engine
