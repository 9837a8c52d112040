/*
 * Steps the logo scene in exact half-second ticks and checks that the seventh one, at 3.5 s,
 * switches to the title. The switch also builds the game tables when the manager has none, and
 * leaves existing ones alone.
 */
#include "scenes/logo.h"

#include <gtest/gtest.h>

#include "gamedata/game_raw_data.h"
#include "platform/engine/director.h"
#include "platform/engine/transition.h"
#include "scenes/title_scene.h"
#include "tests/scenes/front_end_fixture.h"

namespace {

using front_end_test::FrontEndTest;

class LogoTest : public FrontEndTest {
protected:
    // Frames of an eighth of a second add up to ticks of exactly 0.5 s.
    static void runExact(int frames) {
        // An eighth has an exact binary form, so four frames sum to 0.5 with no rounding and a
        // tick cannot slip to a neighbouring frame.
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(0.125f);
    }
    static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }
};

TEST_F(LogoTest, FadesToTheTitleOnTheSeventhTickBuildingTheMissingTables) {
    delete manager->gameRawData;
    // Nulled as well as deleted, since the null pointer is what shows later whether the tables
    // were built.
    manager->gameRawData = nullptr;
    Logo* logo = enter<Logo>(Logo::scene());
    ASSERT_NE(logo, nullptr);
    engine::Scene* logoScene = running();

    runExact(6 * 4);  // six ticks: 3.0 s
    EXPECT_FALSE(logo->done);
    EXPECT_NEAR(logo->elapsed, 3.0f, 0.02f);
    EXPECT_EQ(manager->gameRawData, nullptr) << "the tables wait for the switch";
    EXPECT_EQ(running(), logoScene);
    EXPECT_TRUE(logo->getTouchListener()->isEnabled());

    runExact(4);  // the seventh tick: 3.5 s
    EXPECT_TRUE(logo->done);
    EXPECT_NE(manager->gameRawData, nullptr);
    EXPECT_FALSE(logo->getTouchListener()->isEnabled());
    runExact(1);  // the director takes the fade up
    auto* fade = dynamic_cast<engine::TransitionFade*>(running());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    ASSERT_NE(fade->getInScene(), nullptr);
    ASSERT_EQ(fade->getInScene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<TitleScene*>(fade->getInScene()->getChildren().front()), nullptr);

    run(0.6f);
    ASSERT_NE(running(), nullptr);
    ASSERT_FALSE(running()->getChildren().empty());
    EXPECT_NE(dynamic_cast<TitleScene*>(running()->getChildren().front()), nullptr);
}

TEST_F(LogoTest, KeepsTablesTheManagerHoldsAndSwitchesOnce) {
    GameRawData* tables = manager->gameRawData;
    ASSERT_NE(tables, nullptr);
    Logo* logo = enter<Logo>(Logo::scene());
    ASSERT_NE(logo, nullptr);
    // The logo is called directly after its scene has been replaced, so the test holds its own
    // reference until the end.
    logo->retain();
    // 28 frames make the seven ticks; the extra one lets the director take up the fade.
    runExact(7 * 4 + 1);
    EXPECT_EQ(manager->gameRawData, tables);
    engine::Scene* fade = running();
    // Further ticks of a logo still on screen ask for nothing more.
    logo->timer(0.5f);
    logo->timer(0.5f);
    // Only 0.125 s of the 0.5 s fade, so the same transition must still be running; a second
    // switch would have put another in its place.
    runExact(1);
    EXPECT_EQ(running(), fade);
    logo->release();
}

}  // namespace
