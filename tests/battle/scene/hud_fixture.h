#pragma once
// A battle screen built with the sample content's battle sheets and HUD fonts in the caches, so
// the HUD's sprites and labels exist; with taps on screen points and on nodes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/scene/play_scene.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/image.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/battle/scene/play_scene_fixture.h"

namespace play_scene_test {

class HudTest : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {content.path(), std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        for (const char* sheet : {"game.plist", "common.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // The wave gauge is an image file of its own.
        writeImage("game/wavegage.webp", 64, 64);
    }
    void TearDown() override {
        PlaySceneTest::TearDown();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    void writeImage(const std::string& relative, uint32_t width, uint32_t height) {
        engine::Image image;
        const std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 255);
        ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), width, height));
        content.write(relative, "");
        ASSERT_TRUE(image.saveToFile(content.path() + relative));
    }

    // The frame a sprite shows, or a touch button's normal image shows.
    static engine::SpriteFrame* frameOf(const engine::Node* node) {
        if (const auto* button = dynamic_cast<const CCTouchSprite*>(node)) node = button->getNormalImage();
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite ? sprite->getSpriteFrame() : nullptr;
    }
    static engine::SpriteFrame* frame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    // A finger on the screen (design coordinates, origin bottom left).
    void touch(int phase, engine::Vec2 at) {
        const intptr_t id = 1;
        const float x = at.x;
        const float y = 720.0f - at.y;
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        if (phase == 0) view->handleTouchesBegin(1, &id, &x, &y);
        if (phase == 2) view->handleTouchesEnd(1, &id, &x, &y);
    }
    void tap(engine::Vec2 at) {
        touch(0, at);
        touch(2, at);
    }
    static engine::Vec2 centreOnScreen(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    void tap(const engine::Node* node) { tap(centreOnScreen(node)); }

    // The battle in play (state 5), the first wave not called.
    PlayScene* enterPlay(int mode = 0, int stage = 0) {
        PlayScene* screen = enterBattle(mode, stage);
        if (!screen) return nullptr;
        for (int frame = 0; frame < 60 && state(screen) != GameData::State_Playing; ++frame) run(kFrame);
        EXPECT_EQ(state(screen), GameData::State_Playing);
        return screen;
    }
};

}  // namespace play_scene_test
