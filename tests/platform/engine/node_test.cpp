#include "platform/engine/node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/director.h"
#include "platform/engine/scene.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Records its lifecycle hooks into a shared log.
class Recorder : public Node {
public:
    static Recorder* create(std::vector<std::string>* log, std::string name) {
        auto* node = createAutoreleased<Recorder>();
        node->log_ = log;
        node->setName(std::move(name));
        return node;
    }
    void onEnter() override {
        Node::onEnter();
        log_->push_back(getName() + ".enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        log_->push_back(getName() + ".entered");
    }
    void onExitTransitionDidStart() override {
        log_->push_back(getName() + ".leaving");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back(getName() + ".exit");
        Node::onExit();
    }
    void count(float) { ++ticks; }
    int ticks = 0;

private:
    std::vector<std::string>* log_ = nullptr;
};

struct NodeTest : ::testing::Test {
    void SetUp() override {
        scene = Scene::create();
        Director::getInstance()->replaceScene(scene);
        Director::getInstance()->mainLoop(kFrame);
    }
    void TearDown() override {
        Director::getInstance()->end();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(kFrame);
    }
    Scene* scene = nullptr;
};

std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (const Node* child : parent->getChildren()) out.push_back(child->getName());
    return out;
}

TEST_F(NodeTest, ChildrenAreOrderedByZThenArrival) {
    Node* parent = Node::create();
    auto add = [&](const char* name, int z) {
        Node* child = Node::create();
        child->setName(name);
        parent->addChild(child, z);
        return child;
    };
    add("a0", 0);
    Node* b = add("b-1", -1);
    add("c0", 0);
    add("d5", 5);
    add("e-1", -1);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"b-1", "e-1", "a0", "c0", "d5"}));
    // A new z makes the child the newest of that z.
    b->setLocalZOrder(0);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"e-1", "a0", "c0", "b-1", "d5"}));
    parent->reorderChild(parent->getChildByName("a0"), 0);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"e-1", "c0", "b-1", "a0", "d5"}));
    // Down behind every sibling of the lower z, and up past all of them.
    parent->getChildByName("d5")->setLocalZOrder(-1);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"e-1", "d5", "c0", "b-1", "a0"}));
    parent->getChildByName("e-1")->setLocalZOrder(9);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"d5", "c0", "b-1", "a0", "e-1"}));
    parent->getChildByName("c0")->setLocalZOrder(-3);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"c0", "d5", "b-1", "a0", "e-1"}));
}

TEST_F(NodeTest, LookupByTagAndNameFindsTheFirstMatch) {
    Node* parent = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    parent->addChild(first, 0, 7);
    parent->addChild(second, 0, "seven");
    second->setTag(7);
    EXPECT_EQ(parent->getChildByTag(7), first);
    EXPECT_EQ(parent->getChildByName("seven"), second);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), second);
}

TEST_F(NodeTest, SpaceConversionsFollowPositionAnchorScaleAndClockwiseRotation) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    scene->addChild(parent);
    Node* node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(10, 10);
    parent->addChild(node);

    // The anchor point sits at the position.
    EXPECT_TRUE(node->convertToWorldSpace({20, 10}).fuzzyEquals({110, 60}, 1e-4f));
    EXPECT_TRUE(node->convertToWorldSpaceAR({0, 0}).fuzzyEquals({110, 60}, 1e-4f));
    EXPECT_TRUE(node->convertToNodeSpace({110, 60}).fuzzyEquals({20, 10}, 1e-4f));
    EXPECT_TRUE(node->convertToNodeSpaceAR({110, 60}).fuzzyEquals({0, 0}, 1e-4f));

    node->setScale(2.0f, 3.0f);
    EXPECT_TRUE(node->convertToWorldSpaceAR({1, 1}).fuzzyEquals({112, 63}, 1e-4f));

    // Clockwise: the node's x axis turns to point down.
    node->setScale(1.0f);
    node->setRotation(90.0f);
    EXPECT_TRUE(node->convertToWorldSpaceAR({10, 0}).fuzzyEquals({110, 50}, 1e-4f));
    const Vec2 back = node->convertToNodeSpaceAR(node->convertToWorldSpaceAR({3, -7}));
    EXPECT_TRUE(back.fuzzyEquals({3, -7}, 1e-4f));
    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20.0f, 1e-4f);
    EXPECT_NEAR(box.size.height, 40.0f, 1e-4f);
    EXPECT_NEAR(box.getMidX(), 10.0f, 1e-4f);
}

TEST_F(NodeTest, ScenesAndLayersArePlacedByTheirCorner) {
    Node* layer = Node::create();
    layer->setContentSize({200, 100});
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->setIgnoreAnchorPointForPosition(true);
    layer->setPosition(30, 40);
    EXPECT_TRUE(layer->convertToWorldSpace({0, 0}).fuzzyEquals({30, 40}, 1e-4f));
    EXPECT_EQ(layer->getBoundingBox(), Rect(30, 40, 200, 100));
}

TEST_F(NodeTest, AddingToTheRunningTreeEntersAndRemovingExits) {
    std::vector<std::string> log;
    Recorder* parent = Recorder::create(&log, "p");
    Recorder* child = Recorder::create(&log, "c");
    parent->addChild(child);
    EXPECT_TRUE(log.empty());
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"c.enter", "p.enter", "c.entered", "p.entered"}));
    EXPECT_TRUE(child->isRunning());
    log.clear();
    parent->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"p.leaving", "c.leaving", "p.exit", "c.exit"}));
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, RemovalWithCleanupStopsTimersWithoutCleanupOnlyPausesThem) {
    std::vector<std::string> log;
    Recorder* kept = Recorder::create(&log, "kept");
    Recorder* cleaned = Recorder::create(&log, "cleaned");
    kept->retain();
    cleaned->retain();
    scene->addChild(kept);
    scene->addChild(cleaned);
    kept->schedule(&Recorder::count, 0.0f);
    cleaned->schedule(&Recorder::count, 0.0f);
    frames(2);
    EXPECT_EQ(kept->ticks, 2);

    kept->removeFromParentAndCleanup(false);
    cleaned->removeFromParentAndCleanup(true);
    frames(2);
    EXPECT_EQ(kept->ticks, 2);
    EXPECT_TRUE(kept->isScheduled(&Recorder::count));
    EXPECT_FALSE(cleaned->isScheduled(&Recorder::count));

    // Back on stage, the kept timer runs again.
    scene->addChild(kept);
    frames(1);
    EXPECT_EQ(kept->ticks, 3);
    kept->removeFromParent();
    kept->release();
    cleaned->release();
}

TEST_F(NodeTest, ATimerMayRemoveItsOwnNodesParent) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int calls = 0;
    child->schedule(
        [&](float) {
            ++calls;
            parent->removeFromParent();
        },
        0.0f, "remove-parent");
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTest, CascadingOpacityAndColourReachDescendants) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    child->setOpacity(128);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    // Without cascading on the child, its own child shows its own opacity.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

    parent->setCascadeColorEnabled(true);
    parent->setColor({255, 0, 128});
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    parent->setCascadeColorEnabled(false);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(NodeTest, UserObjectIsRetainedAndReleasedWithTheNode) {
    Node* owner = Node::create();
    Node* payload = Node::create();
    owner->setUserObject(payload);
    int dummy = 0;
    owner->setUserData(&dummy);
    EXPECT_EQ(payload->getReferenceCount(), 2u);  // the pool's and the owner's
    owner->setUserObject(nullptr);
    EXPECT_EQ(payload->getReferenceCount(), 1u);
    EXPECT_EQ(owner->getUserData(), &dummy);
}

// Removing children among siblings of many z orders keeps the rest in order, also when a child's
// exit hook takes an earlier sibling with it, and ignores a node that is not a child.
class SiblingRemover : public Node {
public:
    Node* sibling = nullptr;
    void onExit() override {
        Node::onExit();
        if (sibling) getParent()->removeChild(sibling, true);
    }
};

TEST_F(NodeTest, RemovingChildrenKeepsTheOthersInOrder) {
    Node* parent = Node::create();
    scene->addChild(parent);
    std::vector<Node*> nodes;
    const int zOrders[] = {2, 0, -1, 0, 0, 2, -1, 0};
    for (int i = 0; i < 8; ++i) {
        Node* node = i == 4 ? createAutoreleased<SiblingRemover>() : Node::create();
        node->setName("n" + std::to_string(i));
        parent->addChild(node, zOrders[i]);
        nodes.push_back(node);
    }
    static_cast<SiblingRemover*>(nodes[4])->sibling = nodes[1];
    const auto names = [&] {
        std::string out;
        for (Node* child : parent->getChildren()) out += child->getName() + " ";
        return out;
    };
    ASSERT_EQ(names(), "n2 n6 n1 n3 n4 n7 n0 n5 ");

    parent->removeChild(nodes[3], true);
    EXPECT_EQ(names(), "n2 n6 n1 n4 n7 n0 n5 ");
    parent->removeChild(nodes[4], true);  // takes n1 with it
    EXPECT_EQ(names(), "n2 n6 n7 n0 n5 ");
    parent->removeChild(nodes[3], true);  // no longer a child
    parent->removeChild(scene, true);
    EXPECT_EQ(names(), "n2 n6 n7 n0 n5 ");
    nodes[0]->setLocalZOrder(-1);
    parent->removeChild(nodes[0], true);
    parent->removeChild(nodes[5], true);
    EXPECT_EQ(names(), "n2 n6 n7 ");
}

// A layer of many siblings of one z, some moved to the back by a reorder: each removal takes
// exactly its child, wherever the reorders left it.
TEST_F(NodeTest, RemovalAmongManySiblingsOfOneZAfterReorders) {
    Node* parent = Node::create();
    std::vector<Node*> nodes;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        Node* node = Node::create();
        node->setName("n" + std::to_string(i));
        parent->addChild(node, i % 5 == 0 ? 1 : 0);
        nodes.push_back(node);
    }
    for (int i : {3, 17, 8}) parent->reorderChild(nodes[static_cast<size_t>(i)], 0);
    parent->getChildByName("n10")->setLocalZOrder(0);
    for (const Node* child : parent->getChildren()) expected.push_back(child->getName());

    for (int i : {17, 0, 39, 8, 10, 21, 3, 22}) {
        Node* node = nodes[static_cast<size_t>(i)];
        std::erase(expected, node->getName());
        parent->removeChild(node, true);
        EXPECT_EQ(node->getParent(), nullptr);
        EXPECT_EQ(names(parent), expected) << "after n" << i;
    }
    // A node of the same z under another parent is no child: nothing changes.
    Node* stranger = Node::create();
    Node* other = Node::create();
    other->addChild(stranger, 0);
    parent->removeChild(stranger, true);
    EXPECT_EQ(names(parent), expected);
    EXPECT_EQ(stranger->getParent(), other);
}

}  // namespace
}  // namespace engine
