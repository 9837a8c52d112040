// The battle screen as built: the HUD's nodes with their images, places, tags and texts, the
// map view, the dim backs and the nodes the battle rules use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/progress_timer.h"
#include "platform/engine/sprite.h"
#include "tests/battle/scene/hud_fixture.h"

namespace {

using play_scene_test::HudTest;

// The tests read the built node tree back and compare images as sprite frames, not file names.
// Positions are local to the parent, so a node moved under another parent needs a new position
// here too.
class PlaySceneBuildTest : public HudTest {
protected:
    // The child of `parent` showing `frameName` at `position`, or null.
    static engine::Node* childShowing(const engine::Node* parent, const std::string& frameName,
                                      engine::Vec2 position) {
        if (!parent) return nullptr;
        // Children are tried in their stored order and the first match wins. Image and place must
        // both fit, and a null result is left for the caller to report.
        for (engine::Node* child : parent->getChildren())
            if (frameOf(child) == frame(frameName) && child->getPosition() == position) return child;
        return nullptr;
    }
};

// A row without a node shows only that some child of the parent has this image at this place; with
// a node, that very node is checked against the row.
struct NodeRow {
    std::string what;
    const engine::Node* node;  // the member; null: found under parent by image and place
    const engine::Node* parent;
    std::string image;
    engine::Vec2 position;
    int tag;  // -1: any
};

TEST_F(PlaySceneBuildTest, EveryHudNodeHasItsImagePlaceAndTag) {
    manager->saveData->setAppData(0, 1, 42);
    manager->saveData->setAppData(0, 2, 1234);
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->infoPanel, nullptr);
    const engine::Node* wave = s->waveButton;
    const engine::Node* gauge = s->manaGauge;
    const engine::Node* warning = s->enemyWarning;
    ASSERT_NE(warning, nullptr);
    const engine::Vec2 waveCentre(36, 36);  // half the 72 x 72 wave-gauge back
    const std::vector<NodeRow> rows = {
        {"pause", s->pauseButton, s->hudLayer, "game/pause.webp", {1230, 670}, -1},
        {"info panel", s->infoPanel, s->infoLayer, "game/info.webp", {185, 677}, -1},
        {"hammer", nullptr, s->infoPanel, "game/buildhammer.webp", {121, 40}, -1},
        {"ruby balance", nullptr, s->currencyLayer, "game/myruby.webp", {95, 610}, -1},
        {"gold balance", nullptr, s->currencyLayer, "game/mycoin.webp", {270, 610}, -1},
        {"wave button", wave, s->infoPanel, "game/wavegageback.webp", {237, 37}, -1},
        {"wave icon", s->waveIcon, wave, "game/waveicon.webp", {36, 39}, -1},
        {"wave gold mark", s->waveGoldLabel, s->infoLayer, "game/wavecoin.webp", {0, 0}, -1},
        {"early-call mark", s->earlyBonusLabel, s->infoLayer, "game/wavehammer.webp", {0, 0}, -1},
        {"auto 0", s->autoButtons[0], s->hudLayer, "game/speed1.webp", {1035, 670}, -1},
        {"auto 1", s->autoButtons[1], s->hudLayer, "game/speed2.webp", {1035, 670}, -1},
        {"speed 0", s->speedButtons[0], s->hudLayer, "game/speed1.webp", {1135, 670}, -1},
        {"speed 1", s->speedButtons[1], s->hudLayer, "game/speed2.webp", {1135, 670}, -1},
        {"VIP title", s->vipTitle, s->hudLayer, "common/vip_title.webp", {460, 680}, 777},
        {"mana gauge", gauge, s->hudLayer, "game/managage0.webp", {204, 54}, -1},
        {"mana fill", s->manaGaugeFill, gauge, "common/managage1.webp", {70, 30}, -1},
        {"fire", s->skillButtons[0], s->hudLayer, "game/skill_fire01.webp", {948, 66}, 0},
        {"meteor", s->skillButtons[1], s->hudLayer, "game/skill_meteo01.webp", {1073, 66}, 1},
        {"poison", s->skillButtons[2], s->hudLayer, "game/skill_poison01.webp", {1203, 66}, 2},
        {"enemy warning", warning, s->hudBackLayer, "game/wavegageback.webp", {0, 0}, -1},
        {"warning alert", nullptr, warning, "game/wavealert01.webp", waveCentre, -1},
        {"warning arrow", s->enemyWarningArrow, warning, "game/wave.webp", waveCentre, -1},
        {"low-life warning", s->lowLifeWarning, s->hudLayer, "game/warningx2.webp", {640, 360}, -1},
        {"skill range", s->skillRange, s->effectLayer, "game/skillrange.webp", {0, 0}, -1},
    };
    for (const NodeRow& row : rows) {
        SCOPED_TRACE(row.what);
        // For a node found by search, the parent and position checks below hold already; for a
        // member they are the real test.
        const engine::Node* node = row.node ? row.node : childShowing(row.parent, row.image, row.position);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getParent(), row.parent);
        // Without this, an image that gives no frame could compare null with null and pass on a
        // node that shows nothing.
        ASSERT_NE(frame(row.image), nullptr);
        EXPECT_EQ(frameOf(node), frame(row.image));
        EXPECT_EQ(node->getPosition(), row.position);
        // Tag 0 is a real tag, the fire button's, so only negative values skip the check. The
        // three skills carry 0, 1 and 2, the same numbers that index skillButtons.
        if (row.tag >= 0) {
            EXPECT_EQ(node->getTag(), row.tag);
        }
    }

    // Hidden at first: the reward marks, the warnings and the range; the auto-play buttons stay so.
    const std::vector<const engine::Node*> hiddenNodes = {
        s->waveGoldLabel, s->earlyBonusLabel, warning, s->lowLifeWarning, s->skillRange, s->autoButtons[0],
        s->autoButtons[1]};
    // These nodes exist from the start and are only switched off, so the rows above could check
    // them too. The two marks, the enemy warning and the skill range still stand at (0, 0).
    for (const engine::Node* hidden : hiddenNodes) EXPECT_FALSE(hidden->isVisible());
    EXPECT_FALSE(s->vipTitle->isVisible());  // no VIP time saved
    EXPECT_FALSE(s->currencyLayer->isVisible());
    // The picture is taken as 64 x 36 and stretched over the 1280 x 720 screen: 1280 / 64 and 720
    // / 36 both give a scale of 20, so its shape is kept.
    EXPECT_FLOAT_EQ(s->lowLifeWarning->getScaleX() * 64, 1280);
    EXPECT_FLOAT_EQ(s->lowLifeWarning->getScaleY() * 36, 720);
    // Anchored at its left middle, the fill keeps its left end at x 70 of the gauge however its
    // width is scaled.
    EXPECT_EQ(s->manaGaugeFill->getAnchorPoint(), engine::Vec2(0, 0.5f));
    // The radial wave gauge, tag 5, at the wave button's centre.
    ASSERT_NE(s->waveGauge, nullptr);
    EXPECT_EQ(wave->getChildByTag(5), s->waveGauge);
    EXPECT_EQ(s->waveGauge->getPosition(), waveCentre);
    EXPECT_EQ(s->waveGauge->getType(), engine::ProgressTimer::Type::RADIAL);
    EXPECT_EQ(s->waveIcon->getFrameCount(), 2);
    // The disabled looks of the skill buttons.
    const char* const disabled[3] = {"game/skill_fire00.webp", "game/skill_meteo00.webp", "game/skill_poison00.webp"};
    // The index ties the arrays together: entry i of the buttons, disabled images, check marks,
    // cool gauges and no-mana marks belongs to one skill, and the solver is asked for the price by
    // the same i.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CCTouchSprite* button = s->skillButtons[i];
        EXPECT_EQ(frameOf(button->getDisabledImage()), frame(disabled[i]));
        const engine::Node* check = s->skillCheckMarks[i];
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(frameOf(check), frame("game/check.webp"));
        EXPECT_EQ(check->getPosition(), engine::Vec2(47, 50));
        const engine::Node* close = childShowing(check, "common/close.webp", {66, 11});
        ASSERT_NE(close, nullptr);
        EXPECT_FLOAT_EQ(close->getScale(), 0.55f);
        ASSERT_NE(s->skillCoolGauges[i], nullptr);
        EXPECT_EQ(s->skillCoolGauges[i]->getPosition(), engine::Vec2(48, 54));
        EXPECT_EQ(s->skillCoolGauges[i]->getSprite()->getSpriteFrame(), frame("game/skill_time.webp"));
        EXPECT_EQ(frameOf(s->skillNoManaMarks[i]), frame("game/text_nomp.webp"));
        EXPECT_EQ(s->skillNoManaMarks[i]->getPosition(), engine::Vec2(48, 51));
        EXPECT_GT(s->skillNoManaMarks[i]->getNumberOfRunningActions(), 0u);  // blinking
        const engine::Node* price = childShowing(button, "game/pricemana.webp", {43, 10});
        ASSERT_NE(price, nullptr);
        ASSERT_EQ(price->getChildren().size(), 1u);
        const auto* cost = dynamic_cast<const engine::Label*>(price->getChildren().front());
        ASSERT_NE(cost, nullptr);
        EXPECT_EQ(cost->getBMFontFilePath(), "fonts/num5.fnt");
        EXPECT_EQ(cost->getPosition(), engine::Vec2(50, 16));
        // The expected price comes from the solver, so a change to a skill's mana does not break
        // the test. The cast drops any fraction, and the label must do the same.
        EXPECT_EQ(cost->getString(), std::to_string(static_cast<int>(s->stageSolver->getSkillRequiredMana(i))));
    }
    EXPECT_GT(wave->getNumberOfRunningActions(), 0u);  // the wave button pulses
}

struct LabelRow {
    std::string what;
    const engine::Label* label;
    const engine::Node* parent;
    std::string font;
    engine::Vec2 position;
    std::string text;
};

TEST_F(PlaySceneBuildTest, TheCountersStartWithTheBattlesAndTheSavesValues) {
    // Entries (0, 1) and (0, 2) are the ruby and gold balances, and (1, 1) ends up as the mana
    // maximum behind the slash. They are saved before the screen is entered, so that it is built
    // with them.
    manager->saveData->setAppData(0, 1, 42);
    manager->saveData->setAppData(0, 2, 1234);
    manager->saveData->setAppData(1, 1, 80);
    PlayScene* s = enterPlay();
    ASSERT_NE(s, nullptr);
    run(0.1f);  // the battle's steps refresh the mana
    // Life, gold, mana and waves are read from the running battle, so the test does not depend on
    // the stage's tables. The rows must be built after the run above, since the mana may have
    // moved by then.
    const StageData* stage = s->stageSolver->stageData;
    const std::string waves =
        std::to_string(s->stageSolver->waveCounter) + "/" + std::to_string(s->stageSolver->waveTotal);
    // The two balance labels hang on pictures that the first test finds by image, so their rows
    // take the parent from the label itself and the loop at the end checks the layer above it.
    const std::vector<LabelRow> rows = {
        {"life", s->lifeLabel, s->infoPanel, "fonts/num6.fnt", {78, 38}, std::to_string(int(stage->getLife()))},
        {"gold", s->goldLabel, s->goldDisplay, "fonts/num6.fnt", {0, 0}, std::to_string(int(stage->getResource()))},
        {"wave", s->waveLabel, s->infoPanel, "fonts/num6.fnt", {306, 38}, waves},
        {"rubies", s->rubyLabel, s->rubyLabel->getParent(), "fonts/twfont.fnt", {147, 25}, "42"},
        {"saved gold", s->goldBalanceLabel, s->goldBalanceLabel->getParent(), "fonts/twfont.fnt", {147, 25}, "1234"},
        {"mana", s->manaLabel, s->manaGauge, "fonts/num11.fnt", {200, 28},
         std::to_string(int(stage->getMana())) + "/80"},
    };
    for (const LabelRow& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.label, nullptr);
        EXPECT_EQ(row.label->getParent(), row.parent);
        EXPECT_EQ(row.label->getBMFontFilePath(), row.font);
        EXPECT_EQ(row.label->getPosition(), row.position);
        EXPECT_EQ(row.label->getString(), row.text);
    }
    // The gold label's holder sits at the gold counter's place: the kill rewards pulse it.
    EXPECT_EQ(s->goldDisplay->getParent(), s->infoPanel);
    // The gold text is at (0, 0) in this holder, so it shows at (170, 38) of the info panel, in
    // line with the life at (78, 38) and the waves at (306, 38).
    EXPECT_EQ(s->goldDisplay->getPosition(), engine::Vec2(170, 38));
    for (const engine::Label* balance : {s->rubyLabel, s->goldBalanceLabel}) {
        EXPECT_FLOAT_EQ(balance->getScale(), 0.75f);
        // Anchored at the right middle, the text ends at x 147 of its picture and grows to the
        // left as the balance gains digits.
        EXPECT_EQ(balance->getAnchorPoint(), engine::Vec2(1, 0.5f));
        EXPECT_EQ(balance->getParent()->getParent(), s->currencyLayer);
    }
}

// The rules reach some HUD nodes through members of their own, and these must point at the very
// nodes on the screen; an effect run on a separate copy would not show.
TEST_F(PlaySceneBuildTest, TheRulesNodesAreTheHudsOwn) {
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->waveButton->getName(), "wave");
    EXPECT_EQ(s->manaDisplay, s->manaGauge);
    EXPECT_EQ(s->goldDisplay, s->goldLabel->getParent());
    EXPECT_EQ(s->topLayer, s->infoLayer);
    // Each reward mark holds one text, at its picture's right edge, that the rules set.
    for (const engine::Node* mark : {s->waveGoldLabel, s->earlyBonusLabel}) {
        ASSERT_EQ(mark->getChildren().size(), 1u);
        const auto* text = dynamic_cast<const engine::Label*>(mark->getChildren().front());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getBMFontFilePath(), "fonts/num3.fnt");
        EXPECT_EQ(text->getAnchorPoint(), engine::Vec2(0, 0.5f));
        EXPECT_EQ(text->getPosition(), engine::Vec2(36, 18));
    }
    EXPECT_EQ(s->pauseButton->getName(), "pause");
    EXPECT_EQ(s->speedButtons[0]->getName(), "speed");
    EXPECT_EQ(s->speedButtons[1]->getName(), "speed");
}

TEST_F(PlaySceneBuildTest, TheVipTitleShowsWhenAVipTimeIsSaved) {
    for (const int64_t end : {int64_t{0}, manager->nowMs() + 86400000}) {
        SCOPED_TRACE(end);
        // The end time is saved before the screen is created, because the title is read straight
        // after, with no frame run that could update it. The second round's 86,400,000 ms are 24
        // hours from now.
        manager->saveData->setVipEndTime(end);
        PlayScene* s = PlayScene::create();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->vipTitle->isVisible(), end > 0);
        // Nothing here keeps the screen, so draining the pool lets it go before the next round
        // builds another.
        engine::ReleasePool::instance().drain();
    }
}

TEST_F(PlaySceneBuildTest, TheMapViewZoomsWithoutBounceOrInertiaAndLetsTouchesThrough) {
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    VLZoomScrollView* view = s->mapView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getParent(), s->mapRootLayer);
    EXPECT_EQ(view->getContentSize(), engine::Size(1280, 720));
    EXPECT_EQ(view->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(view->getPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(view->getDirection(), engine::ui::ScrollView::Direction::BOTH);
    EXPECT_FALSE(view->isBounceEnabled());
    EXPECT_FALSE(view->isInertiaScrollEnabled());
    // A touch that starts on the map view also goes on to other listeners, so scrolling and
    // tapping the map can share it.
    EXPECT_FALSE(view->isSwallowTouches());
    EXPECT_TRUE(view->isZoomOn());
    EXPECT_FLOAT_EQ(view->getZoomSensitivity(), 0.005f);
    // At zoom 1 the 1280 x 720 view fits the screen exactly, so a smaller zoom would show space
    // beyond the map; at 1.5 the same area measures 1920 x 1080.
    EXPECT_FLOAT_EQ(view->getMinZoom(), 1.0f);
    EXPECT_FLOAT_EQ(view->getMaxZoom(), 1.5f);
    EXPECT_FALSE(view->isScrollBarEnabled());
    EXPECT_FALSE(view->isScrollBarAutoHideEnabled());
    EXPECT_FLOAT_EQ(view->getScrollBarWidth(), 10.0f);
    EXPECT_EQ(view->getScrollBarColor(), engine::Color3B(255, 255, 255));
    // The map button carries the board at the map's centre.
    ASSERT_NE(s->mapButton, nullptr);
    EXPECT_EQ(s->mapButton->getParent(), s->mapImageLayer);
    EXPECT_TRUE(s->mapButton->getTouchEnable());
}

TEST_F(PlaySceneBuildTest, DimBacksCoverTheScreenAndOnlySwallowTouches) {
    PlayScene* s = enterPlay();
    ASSERT_NE(s, nullptr);
    // Each of these layers must hold its dim back as the first child, so that it is drawn beneath
    // the rest of the layer.
    for (engine::Node* layer : {s->effectScreenLayer, s->resultLayer, s->popLayer}) {
        ASSERT_FALSE(layer->getChildren().empty());
        auto* dim = dynamic_cast<CCTouchSprite*>(layer->getChildren().front());
        ASSERT_NE(dim, nullptr);
        EXPECT_EQ(dim->getNormalImage(), nullptr);  // image-less
        EXPECT_EQ(dim->getContentSize(), engine::Size(1280, 720));
        EXPECT_EQ(dim->getPosition(), engine::Vec2(640, 360));
        // The start effect has darkened the effect layer's back fully; the others keep 196.
        EXPECT_EQ(dim->getOpacity(), layer == s->effectScreenLayer ? 255 : 196);
        EXPECT_EQ(dim->getColor(), engine::Color3B(0, 0, 0));
    }
    // The pop layer's back lies under both pop-ups.
    EXPECT_EQ(s->popLayer->getChildren().at(1), s->monPediaLayer);
    EXPECT_EQ(s->popLayer->getChildren().at(2), s->towerOpenLayer);

    // Shown, a dim back takes every touch on the screen and the HUD beneath hears nothing.
    const int before = s->stageSolver->gameData->state;
    s->popLayer->setVisible(true);
    // With both pop-ups hidden, a swallowed tap can be put down to the dim back and not to a
    // pop-up lying over the pause button.
    s->monPediaLayer->setVisible(false);
    s->towerOpenLayer->setVisible(false);
    tap(s->pauseButton);
    run(play_scene_test::kFrame);
    EXPECT_EQ(s->stageSolver->gameData->state, before);
    EXPECT_FALSE(pausePopUpShown(s));
    // The handlers are called directly with null for their first two arguments, so they must
    // answer without using them. The pop layer's back answers true for ids 0 to 2, while the other
    // handler answers false.
    for (int id = 0; id <= 2; ++id)
        EXPECT_TRUE(s->onClick_PopBlackBack(nullptr, nullptr, static_cast<tagCLICK_EVENT_ID>(id), 0, true));
    EXPECT_FALSE(s->onClick_BlackBack(nullptr, nullptr, CLICK_EVENT_BEGAN, 0, false));
}

TEST_F(PlaySceneBuildTest, TheTutorialLayersAreClearFullScreenColourLayers) {
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    for (engine::Node* layer : {s->tutorLayer, s->tutorStencilLayer, s->tutorTopLayer}) {
        auto* colour = dynamic_cast<engine::LayerColor*>(layer);
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->getContentSize(), engine::Size(1280, 720));
        EXPECT_EQ(colour->getOpacity(), 0);
    }
    // As a child of the tutorial layer, the stencil layer is hidden along with it, so one
    // visibility check covers both.
    EXPECT_EQ(s->tutorStencilLayer->getParent(), s->tutorLayer);
    EXPECT_FALSE(s->tutorLayer->isVisible());
}

}  // namespace
