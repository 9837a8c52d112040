#pragma once
// Runs the actions of every node, once a frame (the director registers `update` as the first
// per-frame update of the scheduler).
//
// Ownership: the manager holds a reference on each action from `addAction` until the action is
// done or removed. It holds none on targets (a node's destructor removes its actions), except
// while it steps a target's actions: then the target is kept alive, so a callback that removes
// its own node or the node's parent is safe.
//
// Order: targets in the order they got their first running action, each target's actions in
// the order they were added. An action added during `update` is started at once and stepped
// from the next frame on. Removing an action stops it (`Action::stop`), so that, for instance,
// a blink gives the node its visibility back; a removed action is not stepped again, not even
// later in the same frame.
//
// A paused target keeps its actions but they do not step. A target that gets its first action
// starts paused or not as `addAction` says; a node passes "not running".

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts the action on the target (action->startWithTarget). Null arguments and an action
    // that is already running are ignored.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action of the target with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // The first running action of the target with the tag; null for Action::INVALID_TAG.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    void removeAllActions();

    void update(float dt);

    size_t getNumberOfRunningActions() const { return running_; }

private:
    struct TargetEntry {
        Node* target = nullptr;
        std::vector<Action*> actions;  // retained; null where an action left during a busy spell
        size_t live = 0;
        size_t due = 0;  // how many of the actions the running pass steps
        bool paused = false;
        bool dead = false;  // left the index; dropped at compaction
        bool holes = false;
    };

    // While the manager is busy (stepping, or calling out from a removal), entries and slots
    // are only marked; the last one out compacts.
    class Busy {
    public:
        explicit Busy(ActionManager& manager, bool compactAlways = false)
            : manager_(manager), compactAlways_(compactAlways) {
            ++manager_.busy_;
        }
        ~Busy() {
            if (--manager_.busy_ == 0 && manager_.needsCompaction_ && (compactAlways_ || manager_.garbageOutweighs()))
                manager_.compact();
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        ActionManager& manager_;
        bool compactAlways_;
    };

    TargetEntry* find(const Node* target) const;
    TargetEntry* newEntry(Node* target, bool paused);
    void retire(TargetEntry& entry);
    void detach(TargetEntry& entry, size_t index);
    void compact();
    // Outside a frame, compaction waits until the marked entries and slots are about as many as
    // the entries: a node removed between frames then costs no pass over every target.
    bool garbageOutweighs() const { return garbage_ >= 16 + targets_.size(); }

    std::vector<std::unique_ptr<TargetEntry>> targets_;
    std::vector<std::unique_ptr<TargetEntry>> spare_;  // kept to spare allocations
    std::unordered_map<const Node*, TargetEntry*> index_;
    size_t running_ = 0;
    unsigned busy_ = 0;
    bool needsCompaction_ = false;
    size_t garbage_ = 0;  // entries and slots marked since the last compaction
};

}  // namespace engine
