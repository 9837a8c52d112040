#include "platform/engine/action_manager.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "tests/platform/engine/action_probe.h"

namespace engine {
namespace {

using probes::ProbeInterval;
using probes::ProbeLog;

constexpr float kFrame = 1.0f / 60.0f;

// A node that reports its destruction, so a test can tell without touching it.
class Tracked : public Node {
public:
    static Tracked* create(bool* destroyed) {
        Tracked* node = createAutoreleased<Tracked>();
        node->destroyed_ = destroyed;
        return node;
    }
    ~Tracked() override { *destroyed_ = true; }

private:
    bool* destroyed_ = nullptr;
};

struct ActionManagerTest : ::testing::Test {
    void SetUp() override {
        scene = Scene::create();
        director()->replaceScene(scene);
        director()->mainLoop(kFrame);
    }
    void TearDown() override { director()->end(); }

    static Director* director() { return Director::getInstance(); }
    static ActionManager* manager() { return director()->getActionManager(); }
    void frames(int count, float dt) {
        for (int i = 0; i < count; ++i) director()->mainLoop(dt);
    }
    Node* stageNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }

    // Owned by the fixture: the director's end in TearDown stops the probes still running.
    ProbeLog& newLog() { return logs_.emplace_back(); }

    Scene* scene = nullptr;
    std::deque<ProbeLog> logs_;
};

TEST_F(ActionManagerTest, HoldsActionsWhileTheyRunButNotTheirTargets) {
    Node* node = stageNode();
    ProbeLog& log = newLog();
    ProbeInterval* probe = ProbeInterval::create(0.5f, &log);
    probe->retain();
    frames(1, kFrame);  // the pool lets go of both
    const unsigned nodeRefs = node->getReferenceCount();
    ASSERT_EQ(probe->getReferenceCount(), 1u);

    node->runAction(probe);
    EXPECT_EQ(probe->getReferenceCount(), 2u);
    EXPECT_EQ(node->getReferenceCount(), nodeRefs);
    EXPECT_EQ(log.starts, 1);
    frames(1, 0.25f);
    EXPECT_EQ(probe->getReferenceCount(), 2u);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 1u);
    frames(1, 0.25f);
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    EXPECT_EQ(log.stops, 1);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);

    // Removal lets go as well, and stops the action.
    node->runAction(probe);
    EXPECT_EQ(probe->getReferenceCount(), 2u);
    node->stopAction(probe);
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    EXPECT_EQ(log.stops, 2);
    EXPECT_EQ(probe->getTarget(), nullptr);
    EXPECT_EQ(probe->getOriginalTarget(), node);
    probe->release();
}

TEST_F(ActionManagerTest, StepsTargetsInTheOrderOfTheirFirstActionThenActionsInTheOrderAdded) {
    std::string log;
    auto note = [&log](const char* text) { return CallFunc::create([&log, text] { log += text; }); };
    Node* a = stageNode();
    Node* b = stageNode();
    b->runAction(note("b1 "));
    a->runAction(note("a1 "));
    b->runAction(note("b2 "));
    a->runAction(note("a2 "));
    frames(1, kFrame);
    EXPECT_EQ(log, "b1 b2 a1 a2 ");

    // Both are without actions now: the next first action decides again.
    log.clear();
    a->runAction(note("a3 "));
    b->runAction(note("b3 "));
    frames(1, kFrame);
    EXPECT_EQ(log, "a3 b3 ");
}

// Removals between frames are only marked and cleared in bulk later: the order, the counts and
// the safety of destroyed targets must not depend on when that happens.
TEST_F(ActionManagerTest, RemovalsBetweenFramesKeepTheOrderOfTheTargetsLeft) {
    std::string log;
    auto note = [&log](std::string text) {
        return RepeatForever::create(
            Sequence::create(CallFunc::create([&log, text] { log += text; }), DelayTime::create(kFrame / 2), nullptr));
    };
    std::vector<Node*> nodes;
    for (int i = 0; i < 200; ++i) {
        nodes.push_back(stageNode());
        nodes.back()->runAction(note(std::to_string(i) + " "));
    }
    frames(1, kFrame);
    // Every other node stops or leaves the board, one at a time, some destroyed at once.
    bool destroyed = false;
    Tracked* gone = Tracked::create(&destroyed);
    scene->addChild(gone);
    gone->runAction(note("gone "));
    for (int i = 0; i < 200; i += 2) {
        if (i % 4 == 0) {
            nodes[i]->stopAllActions();
        } else {
            nodes[i]->removeFromParent();
        }
    }
    gone->removeFromParent();
    director()->mainLoop(0.0f);
    EXPECT_TRUE(destroyed);
    // A stopped node that runs an action again is stepped after every other.
    nodes[0]->runAction(CallFunc::create([&log] { log += "again "; }));
    log.clear();
    frames(1, kFrame);
    std::string expected;
    for (int i = 1; i < 200; i += 2) expected += std::to_string(i) + " ";
    expected += "again ";
    EXPECT_EQ(log, expected);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 100u);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(nodes[2]), 0u);
    EXPECT_EQ(manager()->getNumberOfRunningActionsInTarget(nodes[1]), 1u);
}

TEST_F(ActionManagerTest, AnActionAddedDuringAFrameStartsAtOnceAndStepsFromTheNextFrame) {
    Node* node = stageNode();
    Node* later = stageNode();
    Node* fresh = stageNode();
    node->runAction(DelayTime::create(10));
    later->runAction(DelayTime::create(10));  // so `later` is stepped after `node` in each frame
    ProbeLog& own = newLog();
    ProbeLog& onLater = newLog();
    ProbeLog& onFresh = newLog();
    int startsSeenInCallback = 0;
    node->runAction(CallFunc::create([&] {
        node->runAction(ProbeInterval::create(1, &own));
        later->runAction(ProbeInterval::create(1, &onLater));
        fresh->runAction(ProbeInterval::create(1, &onFresh));
        startsSeenInCallback = own.starts + onLater.starts + onFresh.starts;
    }));
    frames(1, 0.25f);
    EXPECT_EQ(startsSeenInCallback, 3);
    for (const ProbeLog* log : {&own, &onLater, &onFresh}) EXPECT_TRUE(log->fractions.empty());
    frames(1, 0.25f);
    for (const ProbeLog* log : {&own, &onLater, &onFresh}) EXPECT_EQ(log->fractions, std::vector<float>{0.25f});
}

TEST_F(ActionManagerTest, TagsFindAndStopActions) {
    Node* node = stageNode();
    auto tagged = [](int tag) {
        DelayTime* action = DelayTime::create(1);
        action->setTag(tag);
        return action;
    };
    EXPECT_EQ(DelayTime::create(1)->getTag(), Action::INVALID_TAG);
    Action* first = node->runAction(tagged(7));
    Action* second = node->runAction(tagged(7));
    Action* other = node->runAction(tagged(8));
    node->runAction(DelayTime::create(1));
    EXPECT_EQ(node->getNumberOfRunningActions(), 4u);
    EXPECT_EQ(node->getActionByTag(7), first);
    EXPECT_EQ(node->getActionByTag(9), nullptr);
    EXPECT_EQ(node->getActionByTag(Action::INVALID_TAG), nullptr);

    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), second);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);

    node->runAction(tagged(7));
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getActionByTag(8), other);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);

    // The untagged ones are not reachable by tag.
    node->stopActionByTag(Action::INVALID_TAG);
    node->stopAllActionsByTag(Action::INVALID_TAG);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    Node* stranger = Node::create();
    EXPECT_EQ(stranger->getActionByTag(8), nullptr);
    stranger->stopActionByTag(8);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
}

TEST_F(ActionManagerTest, APausedTargetKeepsItsActionsWithoutSteppingThem) {
    Node* node = Node::create();
    node->retain();
    ProbeLog& log = newLog();
    node->runAction(ProbeInterval::create(2, &log));
    // Off stage the node is not running, so its actions wait.
    EXPECT_EQ(log.starts, 1);
    EXPECT_TRUE(manager()->isTargetPaused(node));
    frames(2, 0.25f);
    EXPECT_TRUE(log.fractions.empty());

    scene->addChild(node);
    frames(1, 0.25f);
    EXPECT_EQ(log.fractions, std::vector<float>{0.125f});

    node->pause();
    frames(1, 0.25f);
    node->resume();
    frames(1, 0.25f);
    EXPECT_EQ(log.fractions, (std::vector<float>{0.125f, 0.25f}));

    // Taken off stage without clean-up: kept, paused, and running again once back.
    node->removeFromParentAndCleanup(false);
    frames(1, 0.25f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(log.fractions.size(), 2u);
    scene->addChild(node);
    frames(1, 0.25f);
    EXPECT_EQ(log.fractions.size(), 3u);
    node->removeFromParent();
    node->release();
}

TEST_F(ActionManagerTest, ANodeDestroyedWhileItsActionsRunTakesThemAlong) {
    bool destroyed = false;
    Tracked* node = Tracked::create(&destroyed);
    scene->addChild(node);
    frames(1, kFrame);  // only the scene holds it now
    ProbeLog& log = newLog();
    node->runAction(RepeatForever::create(MoveBy::create(1, {1, 0})));
    node->runAction(ProbeInterval::create(5, &log));
    frames(1, kFrame);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 2u);

    node->removeFromParentAndCleanup(false);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(log.stops, 1);
    frames(2, kFrame);
}

TEST_F(ActionManagerTest, RunningAnActionThatAlreadyRunsIsIgnored) {
    Node* node = stageNode();
    Node* other = stageNode();
    ProbeLog& log = newLog();
    ProbeInterval* probe = ProbeInterval::create(1, &log);
    node->runAction(probe);
    node->runAction(probe);
    other->runAction(probe);
    EXPECT_EQ(log.starts, 1);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 1u);
    frames(1, 0.25f);
    EXPECT_EQ(log.fractions, std::vector<float>{0.25f});
    EXPECT_EQ(probe->getTarget(), node);
}

// What a callback inside a running sequence may do to the sequence's node.
struct Cast {
    Tracked* parent = nullptr;
    Tracked* node = nullptr;      // child of parent, runs the sequence and a probe
    Tracked* bystander = nullptr;  // on the scene, runs a probe of its own, stepped after node
    Action* sequence = nullptr;
};

struct KillCase {
    const char* name;
    std::function<FiniteTimeAction*(Cast&)> first;  // the sequence's first action
    int after;  // runs of the callback that follows it in the sequence
    bool nodeDestroyed;
    bool parentDestroyed;
    bool bystanderDestroyed;
    bool nodeProbeStepped;
    bool bystanderProbeStepped;
    float nodeX = 0.0f;  // where the sequence's move leaves a surviving node
};

TEST_F(ActionManagerTest, ACallbackMayStopOrRemoveItsOwnNodeOrItsParent) {
    auto call = [](std::function<void(Cast&)> f) {
        return [f](Cast& s) -> FiniteTimeAction* { return CallFunc::create([f, &s] { f(s); }); };
    };
    const std::vector<KillCase> cases = {
        {"StopAllActions", call([](Cast& s) { s.node->stopAllActions(); }), 0, false, false, false, false, true},
        {"StopTheSequence", call([](Cast& s) { s.node->stopAction(s.sequence); }), 0, false, false, false, true,
         true},
        {"RemoveTheNodeWithCleanup", call([](Cast& s) { s.node->removeFromParentAndCleanup(true); }), 0, true,
         false, false, false, true},
        {"RemoveTheParentWithCleanup", call([](Cast& s) { s.parent->removeFromParentAndCleanup(true); }), 0, true,
         true, false, false, true},
        {"RemoveSelfAction", [](Cast&) { return RemoveSelf::create(); }, 0, true, false, false, false, true},
        // Without clean-up the sequence goes on; the node, paused and let go, dies after its turn.
        {"RemoveTheNodeWithoutCleanup", call([](Cast& s) { s.node->removeFromParentAndCleanup(false); }), 1, true,
         false, false, false, true},
        {"DestroyALaterNode", call([](Cast& s) { s.bystander->removeFromParentAndCleanup(false); }), 1, false,
         false, true, true, false, 10.0f},
        {"StopAllActionsOfAll", call([](Cast&) { Director::getInstance()->getActionManager()->removeAllActions(); }),
         0, false, false, false, false, false},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool nodeDestroyed = false;
        bool parentDestroyed = false;
        bool bystanderDestroyed = false;
        Cast s;
        s.parent = Tracked::create(&parentDestroyed);
        s.node = Tracked::create(&nodeDestroyed);
        s.bystander = Tracked::create(&bystanderDestroyed);
        scene->addChild(s.parent);
        s.parent->addChild(s.node);
        scene->addChild(s.bystander);
        frames(1, kFrame);  // only the tree holds them now

        int after = 0;
        ProbeLog& nodeProbe = newLog();
        ProbeLog& bystanderProbe = newLog();
        s.sequence = s.node->runAction(Sequence::create(c.first(s), CallFunc::create([&after] { ++after; }),
                                                        MoveBy::create(1, {10, 0}), nullptr));
        s.node->runAction(ProbeInterval::create(1, &nodeProbe));
        s.bystander->runAction(ProbeInterval::create(1, &bystanderProbe));
        frames(4, 0.25f);

        EXPECT_EQ(after, c.after);
        EXPECT_EQ(nodeDestroyed, c.nodeDestroyed);
        EXPECT_EQ(parentDestroyed, c.parentDestroyed);
        EXPECT_EQ(bystanderDestroyed, c.bystanderDestroyed);
        EXPECT_EQ(!nodeProbe.fractions.empty(), c.nodeProbeStepped);
        EXPECT_EQ(!bystanderProbe.fractions.empty(), c.bystanderProbeStepped);
        // Every probe that started was stopped once, whatever ended it.
        EXPECT_EQ(nodeProbe.stops, 1);
        EXPECT_EQ(bystanderProbe.stops, 1);
        if (!nodeDestroyed) {
            EXPECT_EQ(s.node->getPosition(), Vec2(c.nodeX, 0));
        }
        if (!parentDestroyed) s.parent->removeFromParent();
        if (!bystanderDestroyed) s.bystander->removeFromParent();
        EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionManagerTest, ACallbackMayRestartItsOwnSequence) {
    Node* node = stageNode();
    int calls = 0;
    Sequence* sequence = nullptr;
    sequence = Sequence::create(CallFunc::create([&] {
                                    if (++calls > 1) return;
                                    node->stopAllActions();
                                    node->runAction(sequence);
                                }),
                                MoveBy::create(1, {10, 0}), nullptr);
    sequence->retain();
    node->runAction(sequence);
    frames(1, 0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2());
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(1, 0.5f);
    EXPECT_EQ(calls, 2);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5.0f);
    frames(1, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    sequence->release();
}

TEST_F(ActionManagerTest, RemoveAllActionsStopsAndReleasesEverything) {
    ProbeLog& log = newLog();
    Node* a = stageNode();
    Node* b = Node::create();  // off stage: paused
    b->retain();
    a->runAction(ProbeInterval::create(1, &log));
    a->runAction(RepeatForever::create(ProbeInterval::create(1, &log)));
    b->runAction(ProbeInterval::create(1, &log));
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 3u);
    manager()->removeAllActions();
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(log.stops, 3);
    frames(1, 0.5f);
    EXPECT_TRUE(log.fractions.empty());
    b->release();
}

}  // namespace
}  // namespace engine
