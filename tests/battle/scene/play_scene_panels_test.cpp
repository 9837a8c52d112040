// The battle screen's pop-ups and panels: the mana refill pop-up, its prices and purchase, the
// shop opened by a short wallet, the new-enemy button, the monster book, and the selected tower
// and enemy panels.

#include <gtest/gtest.h>

#include <limits>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/play_scene_helpers.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/enemy_sprite_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/squad_data.h"
#include "gamedata/tower_data.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "scenes/shop_scene.h"
#include "tests/battle/scene/play_scene_fixture.h"

namespace {

using play_scene_test::PlaySceneTest;

// What a node shows: its own frame, or a button's normal image's.
std::string imageOf(const engine::Node* node) {
    // The button test comes first because a button's picture belongs to its normal image, not to
    // the button node itself. A button without a normal image gives an empty string, which matches
    // no "frame=..." text.
    if (const auto* button = dynamic_cast<const CCTouchSprite*>(node))
        return button->getNormalImage() ? button->getNormalImage()->describe() : std::string();
    return node ? node->describe() : std::string();
}

// The first child of parent showing that frame.
engine::Node* childShowing(const engine::Node* parent, const std::string& frame) {
    // A null parent is let through so that a whole table of look-ups can be built first. The
    // missing node then shows up as a failed check on its own row instead of a crash.
    if (!parent) return nullptr;
    // Only direct children are searched, in child order, so a picture deeper in the tree is not
    // found and the first of two equal pictures wins.
    for (engine::Node* child : parent->getChildren())
        if (imageOf(child) == "frame=" + frame) return child;
    return nullptr;
}

// A missing label gives a text that no test expects, so the comparison fails with a readable
// message instead of dereferencing null.
std::string textOf(const engine::Label* label) { return label ? label->getString() : std::string("<no label>"); }

// Enters a battle with the real sprite sheets and string table loaded, so tests can compare frames
// and texts. Tests change the solver's state directly, call the screen's handlers through tap(),
// and read the result off the nodes.
class PanelsTest : public PlaySceneTest {
protected:
    void SetUp() override {
        // The base goes first: content and manager, both used below, come from it.
        PlaySceneTest::SetUp();
        // The sheets below are named without a directory, so the search paths must be in place
        // before they are loaded.
        engine::FileUtils::getInstance()->setSearchPaths(
            {content.path(), std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        for (const char* sheet : {"common.plist", "game.plist", "tower_0.plist", "char_0.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // The strings are read afresh now that the search paths are set. The pointer is cleared
        // between the delete and the load so that it never refers to freed memory.
        delete manager->stringMap;
        manager->stringMap = nullptr;
        manager->stringLoad();
        // The screen is built last, when the frames and strings its nodes show are already there.
        // If it comes back null, the assertion leaves SetUp before the lines below dereference it,
        // and the test body is skipped.
        screen = enterBattle();
        ASSERT_NE(screen, nullptr);
        run(0.2f);
        // Borrowed from the screen, so it is valid only as long as the screen is.
        solver = screen->stageSolver;
    }
    // The base tears down first, and the string map is freed after it through the manager, so the
    // manager has to outlive the base's tear-down.
    void TearDown() override {
        PlaySceneTest::TearDown();
        delete manager->stringMap;
        manager->stringMap = nullptr;
        // The frame cache is shared by the whole process, and one test here replaces a frame in
        // it. Emptying it keeps such a change out of the next test.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    // Puts an enemy of the kind straight into the solver's list. This goes round
    // StageSolver::addEnemy, which also queues a kind met for the first time, so panel tests get
    // an enemy without touching the new-enemy button. No test deletes the returned enemy.
    Enemy* addEnemy(int kind) {
        auto* enemy = new solver_test::TestEnemy(nullptr, "enemy");
        enemy->init(kind, 0, solver, nullptr, &solver->grid, &solver->pathMap, screen->unitLayer);
        solver->enemyList.push_back(enemy);
        return enemy;
    }
    // The counterpart of addEnemy for towers: the tower is initialised against the solver's grid
    // and appended to its list directly, with no construction pop-up or payment involved.
    Tower* addTower(int kind) {
        auto* tower = new solver_test::TestTower(nullptr, "tower");
        tower->init(kind, 0, 0, solver, &solver->grid, nullptr, screen->unitLayer);
        solver->towerList.push_back(tower);
        return tower;
    }
    // Calls a button's handler directly with the begin and end of a touch, and returns what the
    // end returned; the answer to the begin is dropped. The screen's touch listener is not
    // involved, so a tap says nothing about whether a real touch would reach the button.
    bool tap(bool (PlayScene::*handler)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool)) {
        (screen->*handler)(screen, nullptr, CLICK_EVENT_BEGAN, 0, true);
        return (screen->*handler)(screen, nullptr, CLICK_EVENT_ENDED, 0, true);
    }
    std::string text(const char* key) const { return manager->getstringDataStr(key); }

    // Set by SetUp after the battle has been entered, and never null inside a test body.
    PlayScene* screen = nullptr;
    StageSolver* solver = nullptr;
};

TEST_F(PanelsTest, BuildsTheNodesWithTheirImagesPositionsAndParents) {
    engine::Node* pop = screen->manaRefillPop;
    // The badge is looked up by its picture. The count label's row below needs it as the expected
    // parent.
    engine::Node* alert = childShowing(screen->newEnemyButton, "game/infomonsteralert01.webp");
    engine::Node* book = screen->monPediaPanel;
    // One row for each node: its parent, its picture, its position as set on the node and its
    // scale. Nodes found through childShowing are picked by their picture, so a wrong picture
    // there appears as a null node, not as a failed picture check.
    const struct {
        const char* what;
        engine::Node* node;
        engine::Node* parent;
        const char* image;  // "" for a label or holder
        engine::Vec2 position;
        float scale;
    } rows[] = {
        {"mana button", screen->manaButton, screen->manaGauge, "game/mana.webp", {37, 45}, 1.0f},
        {"mana plus", childShowing(screen->manaButton, "game/mana_plus.webp"), screen->manaButton,
         "game/mana_plus.webp", {32, 30}, 1.0f},
        {"buy button", screen->manaBuyButton, screen->manaGauge, "game/mana_buy.webp", {37, 45}, 1.0f},
        {"refill pop-up", pop, screen->hudLayer, "game/mana_cost.webp", {228, 133}, 1.0f},
        {"refill close", childShowing(pop, "common/close.webp"), pop, "common/close.webp", {227, 133}, 0.7f},
        {"price icon", screen->manaRefillPriceIcon, pop, "common/icon_coin.webp", {79, 34}, 0.7f},
        {"price label", screen->manaRefillPriceLabel, pop, "", {149, 34}, 1.0f},
        {"ruby icon", screen->manaRefillRubyIcon, pop, "common/icon_ruby.webp", {26, 108}, 0.4f},
        {"coin icon", screen->manaRefillCoinIcon, pop, "common/icon_coin.webp", {127, 108}, 0.4f},
        {"ruby label", screen->manaRefillRubyLabel, pop, "", {99, 109}, 1.0f},
        {"gold label", screen->manaRefillGoldLabel, pop, "", {203, 109}, 1.0f},
        {"new-enemy button", screen->newEnemyButton, screen->hudLayer, "game/infomonsteralert00.webp", {60, 538}, 1.0f},
        {"new-enemy badge", alert, screen->newEnemyButton, "game/infomonsteralert01.webp", {10, 62}, 1.0f},
        {"new-enemy count", screen->newEnemyCountLabel, alert, "", {19, 19}, 1.0f},
        {"new-enemy alert", childShowing(screen->newEnemyButton, "game/wavealert01.webp"), screen->newEnemyButton,
         "game/wavealert01.webp", {46, 38}, 1.0f},
        {"enemy panel", screen->enemyInfoPanel, screen->hudLayer, "game/infomonster.webp", {638, 44}, 1.0f},
        {"enemy portrait holder", screen->enemyInfoPortraitHolder, screen->enemyInfoPanel, "common/blank.webp",
         {39, 44}, 1.0f},
        {"enemy hit points", screen->enemyInfoHpLabel, screen->enemyInfoPanel, "", {170, 38}, 1.0f},
        {"enemy life cost", screen->enemyInfoLifeCostLabel, screen->enemyInfoPanel, "", {287, 38}, 1.0f},
        {"enemy defence", screen->enemyInfoDefenceIcon, screen->enemyInfoPanel, "common/blank.webp", {65, 20}, 1.0f},
        {"tower panel", screen->towerInfoPanel, screen->hudLayer, "game/infotower.webp", {638, 44}, 1.0f},
        {"tower portrait holder", screen->towerInfoPortraitHolder, screen->towerInfoPanel, "common/blank.webp",
         {39, 44}, 1.0f},
        {"tower attack", screen->towerInfoAttackLabel, screen->towerInfoPanel, "", {169, 42}, 1.0f},
        {"tower speed", screen->towerInfoSpeedLabel, screen->towerInfoPanel, "", {328, 42}, 1.0f},
        {"book", book, screen->monPediaLayer, "common/popup.webp", {640, 360}, 1.0f},
        {"book box", childShowing(book, "common/contentsbox2.webp"), book, "common/contentsbox2.webp", {204, 351}, 1.0f},
        {"book subtitle", childShowing(book, "common/subtitle.webp"), book, "common/subtitle.webp", {204, 540}, 1.0f},
        {"book close", childShowing(book, "common/close.webp"), book, "common/close.webp", {392, 570}, 1.0f},
        {"book ok", childShowing(book, "common/button_ok.webp"), book, "common/button_ok.webp", {204, 78}, 1.0f},
        {"book portrait holder", screen->monPediaPortraitHolder, book, "common/blank.webp", {111, 400}, 1.0f},
        {"book heart", childShowing(book, "common/monster_heart.webp"), book, "common/monster_heart.webp",
         {210, 460}, 1.0f},
        {"book hit points", screen->monPediaHpLabel, book, "", {240, 460}, 1.0f},
        {"book move", childShowing(book, "common/monster_move.webp"), book, "common/monster_move.webp", {210, 400},
         1.0f},
        {"book speed", screen->monPediaSpeedLabel, book, "", {240, 400}, 1.0f},
        {"book skull", childShowing(book, "common/skull.webp"), book, "common/skull.webp", {210, 340}, 1.0f},
        {"book life cost", screen->monPediaLifeCostLabel, book, "", {240, 340}, 1.0f},
        {"book defence icon", screen->monPediaDefenceIcon, book, "common/blank.webp", {105, 285}, 1.0f},
        {"book defence text", screen->monPediaDefenceText, book, "common/blank.webp", {135, 285}, 1.0f},
        {"book description", screen->monPediaDescLabel, book, "", {204, 208}, 1.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fatal check, because the lines after it dereference the node. The first missing node
        // therefore ends the whole test, and the trace names its row.
        ASSERT_NE(row.node, nullptr);
        EXPECT_EQ(row.node->getParent(), row.parent);
        // Tests the first character, so rows with an empty picture text skip the comparison.
        if (*row.image) {
            EXPECT_EQ(imageOf(row.node), std::string("frame=") + row.image);
        }
        EXPECT_EQ(row.node->getPosition(), row.position);
        // The mana button pulses while the mana is below the maximum.
        if (row.node != screen->manaButton) {
            EXPECT_FLOAT_EQ(row.node->getScale(), row.scale);
        }
    }

    EXPECT_EQ(screen->newEnemyButton->getTag(), 0);
    EXPECT_NE(screen->newEnemyButton->getSelectedImage(), nullptr);
    EXPECT_NE(screen->newEnemyButton->getDisabledImage(), nullptr);
    // Right-aligned balances, left-aligned book values.
    for (engine::Node* label : {static_cast<engine::Node*>(screen->manaRefillRubyLabel),
                                static_cast<engine::Node*>(screen->manaRefillGoldLabel)})
        EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(1.0f, 0.5f));
    EXPECT_EQ(screen->monPediaHpLabel->getAnchorPoint(), engine::Vec2(0.0f, 0.5f));
    EXPECT_EQ(screen->monPediaSpeedLabel->getAnchorPoint(), engine::Vec2(0.0f, 0.5f));
    EXPECT_EQ(screen->monPediaDefenceText->getAnchorPoint(), engine::Vec2(0.0f, 0.5f));
    // The portrait tests below count on this size: their expected scales are 50 divided by the
    // picture's size.
    EXPECT_EQ(screen->enemyInfoPortraitHolder->getContentSize(), engine::Size(50, 50));
    EXPECT_EQ(screen->towerInfoPortraitHolder->getContentSize(), engine::Size(50, 50));
    // Seven tiles give the defence index the range 0 to 6, in both the panel and the book.
    EXPECT_EQ(screen->enemyInfoDefenceIcon->getFrameCount(), 7);
    EXPECT_EQ(screen->monPediaDefenceText->getFrameCount(), 7);
    // Tile 0 is gold and tile 1 is rubies, the same numbers that the price test expects as tile
    // indexes.
    EXPECT_EQ(screen->manaRefillPriceIcon->getFrameCount(), 2);
    // The book's first texts are those of enemy kind 0, lines broken at "|".
    EXPECT_EQ(textOf(screen->monPediaNameLabel), text("monster_name_0"));
    // Without this check a missing string could pass the comparison above, with both sides empty.
    EXPECT_FALSE(text("monster_name_0").empty());
    EXPECT_EQ(textOf(screen->monPediaDescLabel), manager->getstringDataLines("monster_desc_0"));

    // Hidden at first: the pop-up, the buy button, both panels, and the book's layer.
    EXPECT_TRUE(screen->manaButton->isVisible());
    EXPECT_FALSE(pop->isVisible());
    EXPECT_FALSE(screen->manaBuyButton->isVisible());
    EXPECT_FALSE(screen->enemyInfoPanel->isVisible());
    EXPECT_FALSE(screen->towerInfoPanel->isVisible());
    EXPECT_FALSE(screen->popLayer->isVisible());
}

TEST_F(PanelsTest, RefillPriceFollowsTheRefillCountAndStopsAtTheFifth) {
    const struct {
        int refills;
        int tile;  // 0 gold, 1 rubies
        const char* price;
    } cases[] = {
        {0, 0, "500"}, {1, 0, "750"}, {2, 0, "1000"}, {3, 1, "10"}, {4, 1, "15"}, {5, 1, "15"}, {6, 1, "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refills);
        // The count is set directly, with nothing bought. changeManaRefillCondition derives icon
        // and price from it, so a count of 3 switches to the ruby tile and "10", and counts of 4
        // and above all stay at "15".
        solver->manaRefillCount = c.refills;
        screen->changeManaRefillCondition();
        EXPECT_EQ(screen->manaRefillPriceIcon->getTileIndex(), c.tile);
        EXPECT_EQ(textOf(screen->manaRefillPriceLabel), c.price);
    }

    // A currency that is neither gold nor rubies (a bad tunable value) leaves the display as it was.
    VarList* vars = VarList::getInstance();
    // VarList is shared between tests, so the real currency is kept here and put back below.
    const int currency = vars->getMana_RefillKindAndPrice(0, 0);
    vars->setMana_RefillKindAndPrice(0, 0, 7);
    // A count of 0 makes the screen read the entry just spoiled. The loop above left the ruby tile
    // and "15" on display, which differ from the "500" in gold that a count of 0 normally gives,
    // so any redraw would be noticed.
    solver->manaRefillCount = 0;
    screen->changeManaRefillCondition();
    // Restored before the checks, so that the shared table is whole again whatever they find.
    vars->setMana_RefillKindAndPrice(0, 0, currency);
    EXPECT_EQ(screen->manaRefillPriceIcon->getTileIndex(), 1);
    EXPECT_EQ(textOf(screen->manaRefillPriceLabel), "15");

    // Hiding the pop-up shows the price of the next refill.
    solver->manaRefillCount = 2;
    // The label still reads "15" at this point. The change to "1000" can only come from the hiding
    // itself, as changeManaRefillCondition is not called here.
    screen->hideManaRefillPop();
    EXPECT_EQ(textOf(screen->manaRefillPriceLabel), "1000");
}

TEST_F(PanelsTest, RefillPopUpOpensOnlyAfterTheFirstWaveCallAndBelowFullMana) {
    const float maxMana = manager->saveData->getAppData(1, 1);
    // The cases use one less than the maximum as their mana below full, which has to stay above
    // zero.
    ASSERT_GT(maxMana, 1.0f);
    const struct {
        const char* what;
        bool waveCalled;
        float mana;
        bool takesTouch;
        bool shown;
    } cases[] = {
        {"before the first wave call", false, maxMana - 1.0f, false, false},
        {"at full mana", true, maxMana, true, false},
        {"below full mana", true, maxMana - 1.0f, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the closed state, otherwise a pop-up opened by an earlier case
        // would count as shown.
        screen->hideManaRefillPop();
        solver->waveStarted = c.waveCalled ? 1 : 0;
        solver->stageData->setMana(c.mana);
        // Taking the touch and opening the pop-up are separate results. At full mana the tap is
        // taken but nothing opens, while before the first wave call the tap itself is refused.
        EXPECT_EQ(tap(&PlayScene::OnClick_manaRefill_PopOpen), c.takesTouch);
        EXPECT_EQ(screen->manaRefillPop->isVisible(), c.shown);
        EXPECT_EQ(screen->manaBuyButton->isVisible(), c.shown);
        // The mana button and the buy button trade places: exactly one of them is visible in each
        // case.
        EXPECT_EQ(screen->manaButton->isVisible(), !c.shown);
    }
    // The same position lets the buy button stand exactly where the mana button was.
    EXPECT_EQ(screen->manaBuyButton->getPosition(), screen->manaButton->getPosition());

    // Close puts the mana button back.
    EXPECT_TRUE(tap(&PlayScene::OnClick_manaRefillClose));
    EXPECT_FALSE(screen->manaRefillPop->isVisible());
    EXPECT_FALSE(screen->manaBuyButton->isVisible());
    EXPECT_TRUE(screen->manaButton->isVisible());
}

TEST_F(PanelsTest, NewEnemyButtonShowsTheQueuedKindsAndHidesWhenNoneWait) {
    ASSERT_FALSE(screen->newEnemyButton->isVisible());  // nothing met yet
    EnemyData* orc = manager->gameRawData->getEnemyData(enemy_kind_orc);
    EnemyData* wolf = manager->gameRawData->getEnemyData(enemy_kind_wolf);
    ASSERT_NE(orc, nullptr);
    ASSERT_NE(wolf, nullptr);
    // The queue holds pointers to the records owned by the raw data; nothing is copied. Setting
    // the list alone does not update the button, which is why the refresh follows.
    solver->enemyPediaList = {orc, wolf};
    screen->refreshEnemyPediaInfo();
    EXPECT_TRUE(screen->newEnemyButton->isVisible());
    // Visibility and the enabled state change together, here and when the queue is emptied below.
    EXPECT_TRUE(screen->newEnemyButton->isEnabled());
    EXPECT_EQ(textOf(screen->newEnemyCountLabel), "2");

    solver->enemyPediaList.clear();
    screen->refreshEnemyPediaInfo();
    EXPECT_FALSE(screen->newEnemyButton->isVisible());
    EXPECT_FALSE(screen->newEnemyButton->isEnabled());

    // A kind met for the first time in play queues itself and shows the button.
    manager->saveData->setAppData(6, enemy_kind_wolf, 0);
    SquadData squad;
    // The squad gets a single goal, so the enemy has somewhere to go when the solver adds it.
    squad.goals.push_back(engine::Point(1, 1));
    solver->addEnemy(enemy_kind_wolf, -1, 0, &squad, engine::Vec2(1, 1), 0);
    // No refresh is called here: adding the enemy has to bring the button up by itself. The count
    // is 1 because the queue was cleared above.
    EXPECT_TRUE(screen->newEnemyButton->isVisible());
    EXPECT_EQ(textOf(screen->newEnemyCountLabel), "1");
}

TEST_F(PanelsTest, StoppingTheBattleClosesItsPopUpsAndTheNewEnemyButton) {
    // The ring, the refill pop-up and the monster book open over the battle, two kinds queued.
    screen->towerConstructPop->showTowerConst(solver->stageData->towerPointList.at(0), 0, false);
    // Each pop-up is confirmed open before the stop. Otherwise the checks that they are closed
    // afterwards would also pass if they had never opened.
    ASSERT_TRUE(screen->towerConstructPop->shown);
    screen->showManaRefillPop();
    solver->enemyPediaList = {manager->gameRawData->getEnemyData(enemy_kind_orc),
                              manager->gameRawData->getEnemyData(enemy_kind_wolf)};
    screen->refreshEnemyPediaInfo();
    ASSERT_TRUE(screen->newEnemyButton->isVisible());
    screen->showMonPediaPop();
    ASSERT_TRUE(screen->monPediaLayer->isVisible());

    // As a continue, a retry or a way out stops it.
    screen->stopGame();
    EXPECT_FALSE(screen->towerConstructPop->shown);
    EXPECT_FALSE(screen->manaRefillPop->isVisible());
    EXPECT_TRUE(screen->manaButton->isVisible());
    EXPECT_FALSE(screen->popLayer->isVisible());
    EXPECT_FALSE(screen->monPediaLayer->isVisible());
    // The stop dropped the queue: the button offers no kind the book no longer holds.
    EXPECT_TRUE(solver->enemyPediaList.empty());
    EXPECT_FALSE(screen->newEnemyButton->isVisible());
    // The stop must also leave the manager's message hold released, since the pop-ups that were
    // open are gone.
    EXPECT_FALSE(manager->messageHold);
}

TEST_F(PanelsTest, BookClosesWithEitherButtonAndTheBattleGoesOn) {
    ASSERT_EQ(state(screen), GameData::State_Playing);
    using Handler = bool (PlayScene::*)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool);
    // With an empty queue both buttons have to end in the same state, so one loop covers them.
    for (Handler button : {&PlayScene::onClick_MonPopOk, &PlayScene::onClick_MonPopClose}) {
        // Opens the layer directly, without the new-enemy button and with no kind queued. Opening
        // it pauses the battle, and closing has to undo that.
        screen->showPopLayer(0);
        ASSERT_EQ(state(screen), GameData::State_Paused);
        EXPECT_TRUE(tap(button));
        EXPECT_FALSE(screen->popLayer->isVisible());
        EXPECT_FALSE(screen->monPediaLayer->isVisible());
        EXPECT_EQ(state(screen), GameData::State_Playing);
    }
    // With nothing queued the new-enemy button opens the book and closes it at once.
    EXPECT_TRUE(tap(&PlayScene::OnClick_Enemy_new));
    EXPECT_FALSE(screen->popLayer->isVisible());
    EXPECT_EQ(state(screen), GameData::State_Playing);
}

TEST_F(PanelsTest, TowerSpeedWordsByReloadTime) {
    // Longer reloads give slower words. The pair 4.2 and 4.1 pins the top limit: 4.2 is very slow,
    // while 4.1 itself already takes the next faster word.
    const struct {
        float reload;
        const char* key;
    } cases[] = {
        {4.2f, "speed_veryslow"}, {4.1f, "speed_slow"},  {3.0f, "speed_normal"},
        {2.0f, "speed_fast"},     {1.0f, "speed_veryfast"}, {0.5f, "speed_veryfast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reload);
        // The key is a C string, so it is compared by its characters; EXPECT_EQ would compare the
        // two pointers.
        EXPECT_STREQ(PlayScene::towerSpeedWordKey(c.reload), c.key);
    }
}

TEST_F(PanelsTest, TowerPanelShowsAttackRangeSpeedWordAndFittedPortrait) {
    Tower* tower = addTower(0);
    ASSERT_NE(tower->data, nullptr);
    // A reference into the tower's own record, so the values set through it, here and further
    // down, are what the panel reads at the next showing.
    BulletData& shot = tower->data->bullet;
    // The attack text is worked out from these three values. 10.7 + 2.5 = 13.2 is cut to 13, the
    // spread 5.9 is cut to 5 on its own, and the upper value is 13 + 5 = 18. Adding before cutting
    // would give 19.1 and show 19.
    shot.b_damage = 10.7f;
    shot.attackBonus = 2.5f;
    shot.b_damagerange = 5.9f;
    // 4.6 - 0.5 is exactly the 4.1 threshold: the slower word does not yet apply.
    shot.b_reloadtime = 4.6f;
    shot.reloadReduction = 0.5f;

    // The enemy panel is switched on by hand so that the selection has something to hide: only one
    // of the two panels may stand at a time.
    screen->enemyInfoPanel->setVisible(true);
    screen->showSelectedTargetInfo(tower);
    EXPECT_TRUE(screen->towerInfoPanel->isVisible());
    EXPECT_FALSE(screen->enemyInfoPanel->isVisible());
    EXPECT_EQ(textOf(screen->towerInfoAttackLabel), "13~18");
    EXPECT_EQ(textOf(screen->towerInfoSpeedLabel), text("speed_slow"));
    // Guards the comparison above against a missing string, which could make both sides empty.
    EXPECT_FALSE(text("speed_slow").empty());

    // The 96 x 96 picture is scaled down into the 50 x 50 holder, at its centre.
    const auto& portraits = screen->towerInfoPortraitHolder->getChildren();
    ASSERT_EQ(portraits.size(), 1u);
    EXPECT_EQ(imageOf(portraits.front()), "frame=tower/archer_tower.webp");
    EXPECT_FLOAT_EQ(portraits.front()->getScale(), 50.0f / 96.0f);
    EXPECT_EQ(portraits.front()->getPosition(), engine::Vec2(25, 25));

    // Shown again: one portrait, the new words.
    shot.reloadReduction = 3.6f;
    screen->showSelectedTargetInfo(tower);
    // The old portrait has to go before the new one is added, or portraits would pile up in the
    // holder with every selection.
    EXPECT_EQ(screen->towerInfoPortraitHolder->getChildren().size(), 1u);
    EXPECT_EQ(textOf(screen->towerInfoSpeedLabel), text("speed_veryfast"));

    // A picture smaller than the holder keeps its size.
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The smaller frame borrows the texture of the real one, which must therefore be fetched
    // before the new frame takes over its name in the cache. Keeping the name means the tower's
    // record needs no change.
    engine::SpriteFrame* small = engine::SpriteFrame::createWithTexture(
        frames->getSpriteFrameByName("tower/archer_tower.webp")->getTexture(), engine::Rect(0, 0, 40, 30));
    small->setOriginalSize(engine::Size(40, 30));
    frames->addSpriteFrame(small, "tower/archer_tower.webp");
    screen->showSelectedTargetInfo(tower);
    ASSERT_EQ(screen->towerInfoPortraitHolder->getChildren().size(), 1u);
    // Fitting 40 x 30 to the holder would mean a scale of 50 / 40 = 1.25. The portrait is only
    // ever scaled down, so it stays at 1.
    EXPECT_FLOAT_EQ(screen->towerInfoPortraitHolder->getChildren().front()->getScale(), 1.0f);

    screen->hideSelectedTowertInfo();
    EXPECT_FALSE(screen->towerInfoPanel->isVisible());
}

TEST_F(PanelsTest, TowerPanelAttackFromDamagedValuesStaysAWholeNumber) {
    Tower* tower = addTower(0);
    BulletData& shot = tower->data->bullet;
    // Converting a float outside the int range is undefined in C++, so the panel has to bound the
    // values first. 3.0e9 stops at the largest int, and adding a spread cannot pass it. -3.0e9
    // stops at the smallest, and the spread of 1 then counts from there. NaN becomes 0, and 0 + 5
    // gives the upper value.
    const struct {
        float damage;
        float spread;
        const char* attack;
    } cases[] = {
        {3.0e9f, 0.0f, "2147483647~2147483647"},
        {2.0e9f, 2.0e9f, "2000000000~2147483647"},
        {-3.0e9f, 1.0f, "-2147483648~-2147483647"},
        {std::numeric_limits<float>::quiet_NaN(), 5.9f, "0~5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attack);
        shot.b_damage = c.damage;
        // With no bonus, the damage in the table is the whole lower value.
        shot.attackBonus = 0.0f;
        shot.b_damagerange = c.spread;
        screen->showSelectedTargetInfo(tower);
        EXPECT_EQ(textOf(screen->towerInfoAttackLabel), c.attack);
    }
}

TEST_F(PanelsTest, EnemyPanelShowsHitPointsAtTheWaveRateLifeCostAndDefence) {
    Enemy* enemy = addEnemy(enemy_kind_orc);
    ASSERT_NE(enemy->enemyData, nullptr);
    const EnemyData& data = *enemy->enemyData;
    // The wave rate adds to the record's hit points: at 0.5, a record of 100 would have a full
    // value of 150.
    solver->hprate = 0.5f;
    // Current hit points are cut, not rounded, so 37.6 shows as 37.
    enemy->hitPoints = 37.6f;

    screen->towerInfoPanel->setVisible(true);
    screen->showSelectedTargetInfo(enemy);
    EXPECT_TRUE(screen->enemyInfoPanel->isVisible());
    EXPECT_FALSE(screen->towerInfoPanel->isVisible());
    // Repeats the panel's calculation from the record, so the test still holds when the enemy
    // table is rebalanced.
    const int full = static_cast<int>(data.enemy_hp + data.enemy_hp * 0.5f);
    EXPECT_EQ(textOf(screen->enemyInfoHpLabel), "37/" + std::to_string(full));
    EXPECT_EQ(textOf(screen->enemyInfoLifeCostLabel), std::to_string(data.enemy_heart));
    EXPECT_EQ(screen->enemyInfoDefenceIcon->getTileIndex(), data.enemy_defense_name);
    const auto& portraits = screen->enemyInfoPortraitHolder->getChildren();
    ASSERT_EQ(portraits.size(), 1u);
    EXPECT_EQ(imageOf(portraits.front()), "frame=char/enemy_orc.webp");
    // The enemy picture is 64 wide, so it shrinks to fit the holder of 50.
    EXPECT_FLOAT_EQ(portraits.front()->getScale(), 50.0f / 64.0f);

    enemy->hitPoints = 12.0f;
    // Brings the figures up to date while the panel is open, as when the selected enemy is hit,
    // without selecting it again. The full value stays the same.
    screen->changeSelectedTargetInfo(enemy);
    EXPECT_EQ(textOf(screen->enemyInfoHpLabel), "12/" + std::to_string(full));

    screen->hideSelectedEnemyInfo();
    EXPECT_FALSE(screen->enemyInfoPanel->isVisible());
}

TEST_F(PanelsTest, EnemyKindWithoutSpriteRecordIsShownWithoutPortrait) {
    Enemy* enemy = addEnemy(enemy_kind_orc);
    screen->showSelectedTargetInfo(enemy);
    // A portrait has to be there first. The empty holder further down then proves that the old
    // picture was taken away, not merely that none was added.
    ASSERT_EQ(screen->enemyInfoPortraitHolder->getChildren().size(), 1u);

    // A damaged table: the kind's record names no sprite record.
    EnemyData* real = enemy->enemyData;
    // A copy is changed instead of the record itself, which belongs to the shared raw data.
    EnemyData unknown = *real;
    unknown.name = "no_such_enemy";
    // A life cost set by hand shows that the rest of the panel is still filled in from the record
    // although its portrait is missing.
    unknown.enemy_heart = 3;
    enemy->enemyData = &unknown;
    screen->showSelectedTargetInfo(enemy);
    EXPECT_TRUE(screen->enemyInfoPanel->isVisible());
    EXPECT_TRUE(screen->enemyInfoPortraitHolder->getChildren().empty());
    EXPECT_EQ(textOf(screen->enemyInfoLifeCostLabel), "3");

    // Nor does an enemy without any record.
    enemy->enemyData = nullptr;
    screen->showSelectedTargetInfo(enemy);
    EXPECT_TRUE(screen->enemyInfoPortraitHolder->getChildren().empty());
    // Current hit points come from the enemy itself and still show. The full value comes from the
    // record, so without one it is 0.
    EXPECT_EQ(textOf(screen->enemyInfoHpLabel), std::to_string(static_cast<int>(enemy->hitPoints)) + "/0");
    // The enemy stays in the solver's list after the test body, so it gets its real record back
    // before tear-down. The local copy must not be referenced once this function returns.
    enemy->enemyData = real;
}

}  // namespace

namespace {

// Starts each test with the first wave already called, because without that the refill handlers
// take no touch. The helpers read the wallet straight from the save data.
class ManaRefillTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        maxMana = manager->saveData->getAppData(1, 1);
        ASSERT_GT(maxMana, 1.0f);
        solver->waveStarted = 1;
    }
    // The pop-up opened below full mana, then the buy button tapped.
    void buy() {
        // One below the maximum is enough for the pop-up to open. The price does not depend on how
        // much mana is missing.
        solver->stageData->setMana(maxMana - 1.0f);
        // The fatal checks need a function returning void, and they end only buy(), not the test
        // that called it.
        ASSERT_TRUE(tap(&PlayScene::OnClick_manaRefill_PopOpen));
        ASSERT_TRUE(screen->manaRefillPop->isVisible());
        EXPECT_TRUE(tap(&PlayScene::OnClick_manaRefill));
    }
    float rubies() const { return manager->saveData->getAppData(0, 1); }
    float gold() const { return manager->saveData->getAppData(0, 2); }
    // The shop layer is kept after it closes, so the pointer alone does not tell whether it is
    // showing. Being a child of the screen does.
    bool shopShown() const { return screen->shopLayer && screen->shopLayer->getParent() == screen; }

    float maxMana = 0.0f;
};

TEST_F(ManaRefillTest, EachRefillPaysItsPriceFillsManaAndIsCountedUntilARetryStartsAgain) {
    // Enough for the whole table: the refills below cost 2250 gold and 40 rubies in total, so none
    // of them meets a short wallet.
    manager->saveData->setAppData(0, 1, 100.0f);
    manager->saveData->setAppData(0, 2, 5000.0f);
    // The saved count of refills starts at 0, so that it can be compared with n below.
    manager->saveData->setAppData(9, 14, 0.0f);
    // Each row is one purchase and the price shown after it. The first pays 500 gold, leaving
    // 4500, and the pop-up closes on "750". The fourth is the first to be paid in rubies, and from
    // the fifth on the price stays at 15.
    const struct {
        float goldPaid;
        float rubiesPaid;
        const char* nextPrice;  // shown once the pop-up has closed
    } refills[] = {
        {500, 0, "750"}, {750, 0, "1000"}, {1000, 0, "10"}, {0, 10, "15"}, {0, 15, "15"}, {0, 15, "15"},
    };
    int n = 0;
    for (const auto& refill : refills) {
        SCOPED_TRACE(n);
        // Balances carry over from one refill to the next, so each payment is measured against the
        // balance just before it.
        const float goldBefore = gold();
        const float rubiesBefore = rubies();
        buy();
        EXPECT_EQ(solver->stageData->getMana(), maxMana);
        EXPECT_EQ(gold(), goldBefore - refill.goldPaid);
        EXPECT_EQ(rubies(), rubiesBefore - refill.rubiesPaid);
        // n is raised here, after the trace has recorded its old value. The saved count must match
        // the number of refills made so far.
        EXPECT_EQ(manager->saveData->getAppData(9, 14), static_cast<float>(++n));
        EXPECT_FALSE(shopShown());
        // The paid currency's icon swells; the other stays small.
        engine::Node* paid = refill.rubiesPaid > 0 ? screen->manaRefillRubyIcon : screen->manaRefillCoinIcon;
        engine::Node* other = refill.rubiesPaid > 0 ? screen->manaRefillCoinIcon : screen->manaRefillRubyIcon;
        // 0.35 seconds is far enough into the swell for the icon to have grown from its resting
        // 0.4 to more than 0.9.
        run(0.35f);
        EXPECT_GT(paid->getScale(), 0.9f);
        EXPECT_FLOAT_EQ(other->getScale(), 0.4f);
        // Still open through the swell and the half second after it, then closed on the next price.
        run(0.6f);
        // 0.95 seconds after the purchase in all. The 0.4 run next brings it to 1.35, by which
        // time the pop-up must have closed.
        EXPECT_TRUE(screen->manaRefillPop->isVisible());
        run(0.4f);
        EXPECT_FLOAT_EQ(paid->getScale(), 0.4f);
        EXPECT_FALSE(screen->manaRefillPop->isVisible());
        EXPECT_TRUE(screen->manaButton->isVisible());
        EXPECT_EQ(textOf(screen->manaRefillPriceLabel), refill.nextPrice);
        // The HUD's balances show what is left.
        EXPECT_EQ(textOf(screen->manaRefillGoldLabel), std::to_string(static_cast<int>(gold())));
    }

    // Six refills have been counted by now. Starting again has to clear the count and redraw the
    // price, taking it from 15 rubies back to 500 gold.
    screen->resetGame();
    EXPECT_EQ(solver->manaRefillCount, 0);
    EXPECT_EQ(screen->manaRefillPriceIcon->getTileIndex(), 0);
    EXPECT_EQ(textOf(screen->manaRefillPriceLabel), "500");
}

TEST_F(ManaRefillTest, TheTwoHundredthRefillSendsItsAchievement) {
    manager->saveData->setAppData(0, 2, 5000.0f);
    // One short of the mark, so a single purchase brings the saved count to 200.
    manager->saveData->setAppData(9, 14, 199.0f);
    // Drops whatever has been sent so far, so that the comparison below covers this purchase
    // alone.
    play_scene_test::clearSent();
    buy();
    // The whole list is compared: the achievement must be sent once, with the value 200, and
    // nothing else beside it.
    const std::vector<std::pair<std::string, int>> expected = {{"achievement_11_200manarefill", 200}};
    EXPECT_EQ(play_scene_test::sentAchievements(), expected);
}

TEST_F(ManaRefillTest, BuyAtFullManaOnlyClosesThePopUp) {
    manager->saveData->setAppData(0, 2, 5000.0f);
    solver->stageData->setMana(maxMana - 1.0f);
    ASSERT_TRUE(tap(&PlayScene::OnClick_manaRefill_PopOpen));
    solver->stageData->setMana(maxMana);  // regenerated while the pop-up stood open
    // The touch is taken although nothing is bought: the mana is checked again at the moment of
    // purchase, not just when the pop-up opens.
    EXPECT_TRUE(tap(&PlayScene::OnClick_manaRefill));
    EXPECT_FALSE(screen->manaRefillPop->isVisible());
    EXPECT_EQ(gold(), 5000.0f);
    EXPECT_EQ(solver->manaRefillCount, 0);
    // Neither the battle's count nor the saved one may move when nothing is paid, or the next
    // price would rise for free.
    EXPECT_EQ(manager->saveData->getAppData(9, 14), 0.0f);

    // Before the first wave call the buy button takes no touch.
    solver->waveStarted = 0;
    solver->stageData->setMana(maxMana - 1.0f);
    // Shown directly, because the handler that normally opens the pop-up would refuse the tap
    // before the first wave call.
    screen->showManaRefillPop();
    EXPECT_FALSE(tap(&PlayScene::OnClick_manaRefill));
    EXPECT_EQ(gold(), 5000.0f);
}

TEST_F(ManaRefillTest, AShortWalletOpensTheShopOnItsTabOverThePausedBattle) {
    // Each wallet is exactly one short of its price: 499 of 500 gold, 9 of 10 rubies, 14 of 15
    // rubies. The other currency is plentiful, so it must not be used instead. Tab 1 is expected
    // for gold and tab 0 for rubies.
    const struct {
        const char* what;
        int refills;
        float rubies;
        float gold;
        int tab;
    } cases[] = {
        {"gold short for the first refill", 0, 100, 499, 1},
        {"rubies short for the fourth", 3, 9, 5000, 0},
        {"rubies short past the fifth", 7, 14, 5000, 0},
    };
    ShopScene* firstShop = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        solver->manaRefillCount = c.refills;
        manager->saveData->setAppData(0, 1, c.rubies);
        manager->saveData->setAppData(0, 2, c.gold);
        // Also checks that closing the shop in the case before set the battle running again.
        ASSERT_TRUE(solver->running);
        buy();
        ASSERT_TRUE(shopShown());
        EXPECT_EQ(screen->shopLayer->getTapIndex(), c.tab);
        EXPECT_TRUE(screen->shopCreated);
        EXPECT_TRUE(screen->shopOpen);
        // Made once, kept for the battle.
        if (!firstShop) firstShop = screen->shopLayer;
        EXPECT_EQ(screen->shopLayer, firstShop);
        // Nothing paid, the battle held, the screen's touches off and its keys on.
        EXPECT_EQ(rubies(), c.rubies);
        EXPECT_EQ(gold(), c.gold);
        // The mana must not be filled before the payment has gone through.
        EXPECT_LT(solver->stageData->getMana(), maxMana);
        EXPECT_EQ(solver->manaRefillCount, c.refills);
        EXPECT_FALSE(solver->running);
        EXPECT_FALSE(screen->getTouchListener()->isEnabled());
        EXPECT_TRUE(screen->getKeyboardListener()->isEnabled());
        // The screen's nodes stand still behind the shop.
        const float swell = screen->manaButton->getScale();
        // The mana button pulses while the mana is below the maximum, as it is here. An unchanged
        // scale after time has passed means its animation is held.
        run(0.2f);
        EXPECT_EQ(screen->manaButton->getScale(), swell);

        // Closing gives the battle back.
        screen->shopLayer->OnClick_Quit_End();
        EXPECT_FALSE(shopShown());
        EXPECT_FALSE(screen->shopOpen);
        EXPECT_TRUE(solver->running);
        EXPECT_TRUE(screen->getTouchListener()->isEnabled());
        // Puts the pop-up away so that the next case opens it afresh with its own price.
        screen->hideManaRefillPop();
    }
}

TEST_F(PanelsTest, BookShowsEachQueuedKindInTurnThenDropsThemAndCloses) {
    EnemyData* orc = manager->gameRawData->getEnemyData(enemy_kind_orc);
    EnemyData* wolf = manager->gameRawData->getEnemyData(enemy_kind_wolf);
    ASSERT_NE(orc, nullptr);
    ASSERT_NE(wolf, nullptr);
    solver->hprate = 0.5f;
    solver->enemyPediaList = {orc, wolf};
    screen->refreshEnemyPediaInfo();
    ASSERT_EQ(state(screen), GameData::State_Playing);

    // Compares the open book with one kind's record, and checks that the battle is still paused.
    // It is used for each page, so turning a page must not let the battle go on.
    auto expectShows = [&](const EnemyData& kind) {
        EXPECT_TRUE(screen->popLayer->isVisible());
        EXPECT_TRUE(screen->monPediaLayer->isVisible());
        EXPECT_EQ(state(screen), GameData::State_Paused);
        const std::string number = std::to_string(kind.kind);
        EXPECT_EQ(textOf(screen->monPediaNameLabel), manager->getstringDataLines(("monster_name_" + number).c_str()));
        EXPECT_EQ(textOf(screen->monPediaDescLabel), manager->getstringDataLines(("monster_desc_" + number).c_str()));
        // The wave rate counts here as it does in the enemy panel: hit points plus half of them,
        // cut to a whole number.
        const float hp = static_cast<float>(kind.enemy_hp);
        EXPECT_EQ(textOf(screen->monPediaHpLabel), std::to_string(static_cast<int>(hp + hp * 0.5f)));
        EXPECT_EQ(textOf(screen->monPediaSpeedLabel), text(PlayScene::enemySpeedWordKey(kind.enemy_speed)));
        EXPECT_EQ(textOf(screen->monPediaLifeCostLabel), std::to_string(kind.enemy_heart));
        // A negative defence index in the record is shown as tile 0.
        EXPECT_EQ(screen->monPediaDefenceIcon->getTileIndex(), std::max(kind.enemy_defense_name, 0));
        EXPECT_EQ(screen->monPediaDefenceText->getTileIndex(), std::max(kind.enemy_defense_name, 0));
    };

    EXPECT_TRUE(tap(&PlayScene::OnClick_Enemy_new));
    expectShows(*orc);
    // The description's "|" is a line break; the portrait stands at the holder's centre.
    EXPECT_NE(textOf(screen->monPediaDescLabel).find('\n'), std::string::npos);
    const auto& portraits = screen->monPediaPortraitHolder->getChildren();
    ASSERT_EQ(portraits.size(), 1u);
    EXPECT_EQ(imageOf(portraits.front()), "frame=char/enemy_orc.webp");
    EXPECT_EQ(portraits.front()->getPosition(), play_scene::centreOf(screen->monPediaPortraitHolder));

    // While a queued kind has not been shown yet, OK turns to it instead of closing the book.
    EXPECT_TRUE(tap(&PlayScene::onClick_MonPopOk));
    expectShows(*wolf);
    // Only makes sure that the first kind's portrait does not stay beside the second's. It does
    // not require the second kind to have a picture in the loaded sheets.
    EXPECT_LE(screen->monPediaPortraitHolder->getChildren().size(), 1u);
    EXPECT_EQ(solver->enemyPediaList.size(), 2u);  // both still queued while the book is open

    // Nothing is left to show, so this OK closes the book, and only now are the shown kinds
    // dropped from the queue.
    EXPECT_TRUE(tap(&PlayScene::onClick_MonPopOk));
    EXPECT_FALSE(screen->popLayer->isVisible());
    EXPECT_TRUE(solver->enemyPediaList.empty());
    EXPECT_FALSE(screen->newEnemyButton->isVisible());
    EXPECT_EQ(state(screen), GameData::State_Playing);
}

TEST_F(PanelsTest, BookClosedEarlyDropsOnlyTheKindsShown) {
    EnemyData* orc = manager->gameRawData->getEnemyData(enemy_kind_orc);
    EnemyData* wolf = manager->gameRawData->getEnemyData(enemy_kind_wolf);
    solver->enemyPediaList = {orc, wolf};
    screen->refreshEnemyPediaInfo();
    EXPECT_TRUE(tap(&PlayScene::OnClick_Enemy_new));
    // Closed on the first page: the orc has been shown and is dropped, while the wolf has not and
    // must wait in the queue.
    EXPECT_TRUE(tap(&PlayScene::onClick_MonPopClose));
    EXPECT_FALSE(screen->popLayer->isVisible());
    EXPECT_EQ(state(screen), GameData::State_Playing);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_EQ(solver->enemyPediaList.size(), 1u);
    EXPECT_EQ(solver->enemyPediaList.front(), wolf);
    EXPECT_TRUE(screen->newEnemyButton->isVisible());
    EXPECT_EQ(textOf(screen->newEnemyCountLabel), "1");

    // Opened again, it starts on the kind left.
    EXPECT_TRUE(tap(&PlayScene::OnClick_Enemy_new));
    EXPECT_EQ(textOf(screen->monPediaNameLabel), manager->getstringDataLines("monster_name_2"));
}

TEST_F(PanelsTest, EnemySpeedWordsByBand) {
    // The speeds stand in pairs on either side of each limit: 30 and 31, 40 and 41, 50 and 51, 60
    // and 61. The limit itself belongs to the slower word, and there is no upper bound, as 500
    // shows.
    const struct {
        int speed;
        const char* key;
    } cases[] = {
        {0, "speed_veryslow"},  {30, "speed_veryslow"}, {31, "speed_slow"},  {40, "speed_slow"},
        {41, "speed_normal"},   {50, "speed_normal"},   {51, "speed_fast"},  {60, "speed_fast"},
        {61, "speed_veryfast"}, {500, "speed_veryfast"},
    };
    // A copy, so that changing the speed leaves the shared record alone.
    EnemyData kind = *manager->gameRawData->getEnemyData(enemy_kind_orc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        kind.enemy_speed = c.speed;
        solver->enemyPediaList = {&kind};
        // The book picks the next kind that it has not yet shown. With the shown list and count
        // cleared, the same record counts as new in each round.
        solver->enemyPediaShownList.clear();
        solver->enemyPediaShownCnt = 0;
        // The page is filled directly, without opening the book. True means there was a kind to
        // show; without one the label would keep the previous round's word.
        ASSERT_TRUE(screen->changeMonsterInfo());
        EXPECT_EQ(textOf(screen->monPediaSpeedLabel), text(c.key));
        EXPECT_FALSE(text(c.key).empty());
    }
    // The queue points at the local record, which ends with this function while the solver lives
    // on until tear-down. Both lists and the count are cleared so that nothing refers to it.
    solver->enemyPediaList.clear();
    solver->enemyPediaShownList.clear();
    solver->enemyPediaShownCnt = 0;
}

TEST_F(PanelsTest, BookShowsAKindWithoutSpriteRecordOrPortraitFrameWithoutPortrait) {
    EnemyData unknown = *manager->gameRawData->getEnemyData(enemy_kind_orc);
    unknown.name = "no_such_enemy";
    unknown.enemy_heart = 4;
    // A sprite record whose picture the sheets lack.
    EnemyData noFrame = *manager->gameRawData->getEnemyData(enemy_kind_orc);
    // This is the shared record itself, not a copy, so its picture name has to be put back at the
    // end.
    EnemySpriteData* record = manager->gameRawData->getEnemySpriteData(noFrame.name);
    ASSERT_NE(record, nullptr);
    const std::string picture = record->enemy_main;
    for (EnemyData* kind : {&unknown, &noFrame}) {
        SCOPED_TRACE(kind->name);
        // Only the second case spoils the picture. In the first the sprite record is intact, so
        // the empty holder there comes from the kind's unknown name alone.
        record->enemy_main = kind == &noFrame ? "no_such_picture" : picture;
        solver->enemyPediaList = {kind};
        screen->refreshEnemyPediaInfo();
        EXPECT_TRUE(tap(&PlayScene::OnClick_Enemy_new));
        EXPECT_TRUE(screen->monPediaLayer->isVisible());
        EXPECT_TRUE(screen->monPediaPortraitHolder->getChildren().empty());
        EXPECT_EQ(textOf(screen->monPediaLifeCostLabel), std::to_string(kind->enemy_heart));
        // One kind is queued, so a single OK closes the book. That also clears the queue of a
        // pointer to a local record.
        EXPECT_TRUE(tap(&PlayScene::onClick_MonPopOk));
        EXPECT_FALSE(screen->popLayer->isVisible());
    }
    record->enemy_main = picture;
}

}  // namespace
