#include <gtest/gtest.h>

#include <string>

#include "platform/engine/ref.h"
#include "platform/engine/scene.h"
#include "scenes/agree_scene.h"
#include "scenes/gdpr_scene.h"
#include "scenes/logo.h"

namespace {

TEST(FirstScenesTest, EachSceneHoldsOneFreshScreenWithInputOn) {
    const struct {
        engine::Scene* (*make)();
        const char* type;
    } cases[] = {{&AgreeScene::scene, "AgreeScene"}, {&GdprScene::scene, "GdprScene"}, {&Logo::scene, "Logo"}};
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
        EXPECT_NE(screen, second->getChildren().at(0));
        EXPECT_TRUE(screen->getTouchListener()->isEnabled());
        EXPECT_TRUE(screen->getKeyboardListener()->isEnabled());
    }
    engine::ReleasePool::instance().drain();
}

}  // namespace
