/*
 * Checks how frame-by-frame sprite animation behaves as time passes: which frame is up at each
 * step, looping, restoring, retargeting and empty input. A fixture builds a one-sprite scene and
 * makes it current before the test body runs. Most tests then start an action on the sprite, step
 * the director by a fixed time and compare frame names. One test instead feeds progress values
 * straight to the action, so no clock is involved.
 */
#include "platform/engine/animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/texture.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct AnimateTest : ::testing::Test {
    void SetUp() override {
        Texture2D* texture = Texture2D::createWithSize("sheet", 64, 16);
        // Four 16-pixel cells at x = 0, 16, 32 and 48 fill the 64-pixel sheet; tests tell them
        // apart by name.
        for (int i = 0; i < 4; ++i) {
            SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(16.0f * i, 0, 16, 16));
            frame->setName("f" + std::to_string(i));
            frames.pushBack(frame);
        }
        original = SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8));
        original->setName("original");
        sprite = Sprite::createWithSpriteFrame(original);
        Scene* scene = Scene::create();
        scene->addChild(sprite);
        Director::getInstance()->replaceScene(scene);
        // Runs before any action is added, so the steps a test counts start with its own loops.
        Director::getInstance()->mainLoop(kFrame);
    }
    // The director is shared by the whole process, so it is shut down after each test to keep
    // scenes from carrying over.
    void TearDown() override { Director::getInstance()->end(); }

    // The frame names shown after each of `steps` frames.
    std::vector<std::string> play(int steps) {
        std::vector<std::string> shown;
        for (int i = 0; i < steps; ++i) {
            // The name is read after the loop, so entry n (from 1) shows the sprite n frame times
            // into a freshly started action.
            Director::getInstance()->mainLoop(kFrame);
            shown.push_back(sprite->getSpriteFrame()->getName());
        }
        return shown;
    }

    RefVector<SpriteFrame> frames;
    // Plain pointers, unlike the counted references in frames; the scene keeps the sprite alive as
    // its child.
    SpriteFrame* original = nullptr;
    Sprite* sprite = nullptr;
};

TEST_F(AnimateTest, FramesFollowTheirDelayAndTheLastStaysUp) {
    // Three frames of 2.2 frame times each, once (away from frame boundaries).
    Animation* animation = Animation::createWithSpriteFrames(
        std::vector<SpriteFrame*>{frames[0], frames[1], frames[2]}, 2.2f * kFrame);
    sprite->runAction(Animate::create(animation));
    // Frames start at 0, 2.2 and 4.4 frame times, so steps 3 and 4 show f1. The end is at 6.6, so
    // by step 7 the action is gone and f2 remains.
    EXPECT_EQ(play(7), (std::vector<std::string>{"f0", "f0", "f1", "f1", "f2", "f2", "f2"}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

// An animation made from another one's frame entries shares them and plays the same frames.
TEST_F(AnimateTest, SharedFrameEntriesPlayAsTheirOwnAnimation) {
    Animation* first = Animation::createWithSpriteFrames(
        std::vector<SpriteFrame*>{frames[0], frames[1], frames[2]}, 2.2f * kFrame);
    Animation* second = Animation::createWithAnimationFrames(first->getFrames(), 2.2f * kFrame, 2);
    ASSERT_EQ(second->getFrames().size(), 3u);
    // Compares pointers: the entries are shared, not copied.
    EXPECT_EQ(second->getFrames()[1], first->getFrames()[1]);
    EXPECT_EQ(second->getTotalDelayUnits(), first->getTotalDelayUnits());
    EXPECT_EQ(second->getDuration(), first->getDuration());
    EXPECT_EQ(second->getLoops(), 2u);
    // A negative delay is stored as zero.
    EXPECT_EQ(Animation::createWithAnimationFrames(first->getFrames(), -1.0f)->getDelayPerUnit(), 0.0f);
    sprite->runAction(Animate::create(second));
    // One loop lasts 6.6 frame times, so step 7 is already in the second loop and shows f0.
    EXPECT_EQ(play(7), (std::vector<std::string>{"f0", "f0", "f1", "f1", "f2", "f2", "f0"}));
}

// Progress that stays in a frame, moves on, jumps back or lands on a frame's start shows the
// last frame started, whatever was shown before.
TEST_F(AnimateTest, EachProgressShowsTheLastFrameStarted) {
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    Animate* animate = Animate::create(animation);
    // Started by hand rather than through runAction, so only the update calls below move it.
    animate->startWithTarget(sprite);
    struct Case {
        float t;
        const char* frame;
    };
    // Four equal frames start at 0, 0.25, 0.5 and 0.75 of the progress. Order matters, because one
    // action runs through all cases: 0.9 then 0.5 steps back, and 1.0 then 0.2 jumps from the last
    // frame to the first.
    const Case cases[] = {{0.0f, "f0"},  {0.1f, "f0"},   {0.26f, "f1"}, {0.3f, "f1"},    {0.49f, "f1"},
                          {0.5f, "f2"},  {0.9f, "f3"},   {0.5f, "f2"},  {0.25f, "f1"},   {0.2499f, "f0"},
                          {0.0f, "f0"},  {0.7499f, "f2"}, {0.75f, "f3"}, {1.0f, "f3"},   {0.2f, "f0"}};
    for (const Case& c : cases) {
        animate->update(c.t);
        EXPECT_EQ(sprite->getSpriteFrame()->getName(), c.frame) << "t " << c.t;
    }
}

TEST_F(AnimateTest, LoopsStartOverAndRestoreGivesTheOriginalFrameBack) {
    Animation* animation = Animation::createWithSpriteFrames(frames, 1.4f * kFrame, 2);
    animation->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(animation));
    // Each frame holds 1.4 frames of time: 0 at 0, 1 at 1.4, 2 at 2.8, 3 at 4.2; loop two from 5.6.
    const std::vector<std::string> shown = play(12);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6),
              (std::vector<std::string>{"f0", "f1", "f2", "f2", "f3", "f0"}));
    // Two loops of 5.6 frame times end at 11.2, so step 12 is past the end and the restore has
    // happened.
    EXPECT_EQ(shown.back(), "original");
}

TEST_F(AnimateTest, StoppingEarlyRestoresOnlyWhenAsked) {
    Animation* keep = Animation::createWithSpriteFrames(frames, 1.3f * kFrame);
    sprite->runAction(Animate::create(keep));
    // Step 2 falls between 1.3 and 2.6, so the action is stopped while f1 is up.
    play(2);
    sprite->stopAllActions();
    EXPECT_EQ(sprite->getSpriteFrame()->getName(), "f1");

    Animation* restore = Animation::createWithSpriteFrames(frames, 1.3f * kFrame);
    restore->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(restore));
    play(2);
    sprite->stopAllActions();
    EXPECT_EQ(sprite->getSpriteFrame()->getName(), "f1");  // the frame it had when this one started
}

// The sprite an animation drives is worked out per start: one action started on a sprite, then
// on another, then on a plain node, drives each in turn and never the one before.
TEST_F(AnimateTest, EachStartDrivesItsOwnTarget) {
    Animation* animation = Animation::createWithSpriteFrames(frames, 1.3f * kFrame);
    Animate* animate = Animate::create(animation);
    // Holds a reference of the test's own, so the action outlives each stopAction and can be
    // started again; the release at the end balances it.
    animate->retain();
    Sprite* other = Sprite::createWithSpriteFrame(original);
    Node* plain = Node::create();
    sprite->getParent()->addChild(other);
    sprite->getParent()->addChild(plain);
    sprite->runAction(animate);
    play(2);
    sprite->stopAction(animate);
    other->runAction(animate);
    Director::getInstance()->mainLoop(kFrame);
    Director::getInstance()->mainLoop(kFrame);
    EXPECT_EQ(other->getSpriteFrame()->getName(), "f1");
    EXPECT_EQ(sprite->getSpriteFrame()->getName(), "f1");
    other->stopAction(animate);
    // Three steps would put a driven sprite on f2 (2.6 to 3.9), so f3 here and f1 on the other
    // sprite show that neither is touched while the plain node runs the action.
    sprite->setSpriteFrame(frames[3]);
    plain->runAction(animate);
    play(3);
    EXPECT_EQ(sprite->getSpriteFrame()->getName(), "f3");
    EXPECT_EQ(other->getSpriteFrame()->getName(), "f1");
    animate->release();
}

TEST_F(AnimateTest, AnEmptyAnimationChangesNothing) {
    // The null entry is dropped, which leaves an animation with no frames.
    Animation* animation = Animation::createWithSpriteFrames(std::vector<SpriteFrame*>{nullptr}, kFrame);
    EXPECT_TRUE(animation->getFrames().empty());
    sprite->runAction(Animate::create(animation));
    EXPECT_EQ(play(2), (std::vector<std::string>{"original", "original"}));
}

}  // namespace
}  // namespace engine
