/*
 * Makes each of the first screens twice through its scene function, without running it on the
 * director, and checks that every scene holds one screen of its own that accepts touches and keys.
 * Where a dialog lies on top, the input check moves to the dialog, and the screen beneath must
 * have its touches off.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/ref.h"
#include "platform/engine/scene.h"
#include "scenes/agree_scene.h"
#include "scenes/gdpr_scene.h"
#include "scenes/logo.h"
#include "tests/scenes/front_end_fixture.h"

namespace {

// The first screens read the manager and the content as they are made.
using FirstScenesTest = front_end_test::FrontEndTest;

TEST_F(FirstScenesTest, EachSceneHoldsOneFreshScreenWithInputOn) {
    const struct {
        engine::Scene* (*make)();
        const char* type;
        bool dialogOnTop;  // the gate's input is its dialog's
    } cases[] = {{&AgreeScene::scene, "AgreeScene", false},
                 {&GdprScene::scene, "GdprScene", true},
                 {&Logo::scene, "Logo", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        engine::Scene* first = c.make();
        engine::Scene* second = c.make();
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->getChildrenCount(), 1u);
        ASSERT_EQ(second->getChildrenCount(), 1u);
        auto* screen = dynamic_cast<VlLayer*>(first->getChildren().at(0));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(std::string(screen->typeName()), c.type);
        // Two calls must not share a screen, since a node belongs to one parent.
        EXPECT_NE(screen, second->getChildren().at(0));
        VlLayer* input = screen;
        if (c.dialogOnTop) {
            ASSERT_EQ(screen->getLayerStack().size(), 1u);
            input = screen->getLayerStack().back().layer;
            EXPECT_FALSE(screen->getTouchListener()->isEnabled());
        }
        EXPECT_TRUE(input->getTouchListener()->isEnabled());
        EXPECT_TRUE(input->getKeyboardListener()->isEnabled());
    }
    // The scenes never ran, so draining the pool releases them here, while the fixture's manager
    // and content still stand.
    engine::ReleasePool::instance().drain();
}

}  // namespace
