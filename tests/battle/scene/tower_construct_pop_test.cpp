// The ring pop-up on a base: the offer that auto-play reads right after opening (the build
// position, the kinds on the four buttons and which of them can be bought under the tier caps),
// and the ring itself: its nodes, the buttons by base kind and mode, the two-tap purchases and
// the sale, the tint, the information panel and the map panning.

#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/tower_construct_pop.h"
#include "gamedata/tower_hero_lv_up_data.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/label.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "tests/battle/rules/stage_solver_fixture.h"
#include "tests/battle/scene/play_scene_fixture.h"

namespace {

using solver_test::SolverTest;

// A battle screen that also records the floating gold and the tutorial calls.
class RingScene : public solver_test::RecordingScene {
public:
    // The object comes back autoreleased, holding no reference of its own for the caller; the
    // fixture retains it right after creating it.
    static RingScene* create() { return engine::createAutoreleased<RingScene>(); }
    // Records the float instead of showing it, so a purchase can be checked for where the amount
    // appeared and for its whole-number value.
    void resourceReduce(engine::Vec2 position, int amount) override { reduced.push_back({position, amount}); }
    void resourceAdd(engine::Vec2 position, int amount) override { added.push_back({position, amount}); }
    void checkTutorMode() override { ++tutorCalls; }
    struct Floating {
        engine::Vec2 at;
        int amount;
    };
    std::vector<Floating> reduced, added;
    // Counts calls without running a tutorial step, so the tutorial test can compare the total
    // before and after the running flag changes.
    int tutorCalls = 0;
};

// Puts a started battle behind each test and drives the ring through its click handlers directly,
// without touch dispatch. The helpers read the ring's state back as plain values, and the tests
// change gold, tier caps, hero slots and game records in place before opening the ring, which
// fills its offer when it opens.
class TowerConstructPopTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        // The ring's frames from the packed sample sheets, before the screen makes the ring.
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        for (const char* sheet : {"common", "game", "tower_0", "tower_1"}) {
            cache->addSpriteFramesWithFile(std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small/" + sheet + ".plist");
        }
        // Strings and sounds are loaded before the screen exists, since the tests compare label
        // texts with the string table and look for effect calls in the audio log.
        manager->stringLoad();
        manager->soundLoad();
        PlayScene::m_gamemode = 0;
        PlayScene::m_stageIdx = 0;
        PlayScene::m_levelIdx = 0;
        scene = RingScene::create();
        // The autorelease pool would drop its reference when it drains, so this one keeps the
        // screen alive while the test body uses it.
        scene->retain();
        scenes.push_back(scene);
        // A fatal failure here returns from the set-up and the test body is not run, so no test
        // goes on to use a null solver or ring.
        ASSERT_TRUE(scene->stageStart());
        solver = scene->stageSolver;
        solver->startGame();
        pop = scene->towerConstructPop;
        base = solver->stageData->towerPointList.at(0);
        // This base is made by hand and owned by the fixture rather than taken from the stage's
        // list of tower points. As a member it is destroyed after the tear-down, so it is still
        // there while the base class takes the battle apart.
        heroBase = std::make_unique<TowerBackGroundInfo>(6.0f, 5.0f, TowerBackGroundInfo::kHeroBase, 120.0f);
        // Starting the stage may already have played sounds; emptying the log here lets the tests
        // expect exact counts from zero.
        audio::AudioEngine::getInstance()->clearCallLog();
    }

    void TearDown() override {
        SolverTest::TearDown();
        // The frame cache is one shared instance that outlives the test. The frames go after the
        // battle is torn down, and the next set-up loads its sheets again.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    // Copies the offer into a std::array, which compares by value and prints element by element on
    // failure, neither of which a raw array would do in EXPECT_EQ.
    std::array<int, 4> kinds() const { return {pop->offerKinds[0], pop->offerKinds[1], pop->offerKinds[2], pop->offerKinds[3]}; }
    std::array<bool, 4> enabled() const {
        return {pop->offerEnabled[0], pop->offerEnabled[1], pop->offerEnabled[2], pop->offerEnabled[3]};
    }
    std::array<bool, 4> buttonsShown() const {
        std::array<bool, 4> shown{};
        for (int i = 0; i < 4; ++i) shown[i] = pop->offerButtons[i]->isVisible();
        return shown;
    }
    std::array<bool, 4> locksShown() const {
        std::array<bool, 4> shown{};
        // A lock counts only on a visible button, so whatever state a lock keeps under a hidden
        // button reads as false.
        for (int i = 0; i < 4; ++i) shown[i] = pop->offerButtons[i]->isVisible() && pop->locks[i]->isVisible();
        return shown;
    }

    // Calls the handler with the release event, so the touch listener and hit testing are
    // bypassed. One call is one tap: on a fresh button it selects, and on the button already
    // selected it tries to buy.
    void tap(int button) { pop->OnClick_towerConstruct(pop->offerButtons[button], nullptr, CLICK_EVENT_ENDED, button, true); }
    // The sell button shares the two-tap scheme but has its own handler, and its tag stands where
    // the button index would.
    void tapSell() { pop->OnClick_towersell(pop->sellButton, nullptr, CLICK_EVENT_ENDED, TowerConstructPop::kSellTag, true); }

    // How often an effect of the registry played since the set-up.
    static int played(const std::string& effect) {
        std::string file;
        // std::tolower is undefined for negative values other than EOF, and char may be signed,
        // hence the step through unsigned char.
        for (char c : effect) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The registry name in lower case is the file name, so TOWER_SELL is looked up as
        // mfx/tower_sell.wav. A name that matches no file would just count 0, which is why tests
        // that expect 0 pair it with cases that expect 1.
        return static_cast<int>(audio::AudioEngine::getInstance()->findCalls("playEffect", "mfx/" + file + ".wav").size());
    }

    // Returns the game's own record and not a copy, so a cost set through this pointer is the cost
    // the ring then charges.
    TowerData* record(int kind) const { return manager->gameRawData->getTowerData(kTowerKindNames[kind]); }
    TowerHeroLvUpData* heroLevels(int hero) const {
        // Heroes count from 0 in the code but from 1 in the record names: hero 0 is read from
        // tower_hero_1.
        return manager->gameRawData->getHeroTowerLvUpData("tower_hero_" + std::to_string(hero + 1));
    }
    float gold() const { return solver->stageData->getResource(); }
    void setGold(float value) { solver->stageData->setResource(value); }
    Tower* build(int kind, TowerBackGroundInfo* on) {
        solver->addTower(kind, 100, 100, on);
        // The tower is read back from the base it was placed on, so the result is null if the base
        // did not receive one; callers that depend on it can assert on that.
        return on->tower;
    }
    void equip(int slot0, int slot1, int slot2) {
        const int heroes[3] = {slot0, slot1, slot2};
        for (int i = 0; i < 3; ++i) {
            solver->heroSlot[i] = heroes[i];
            // Clearing the counters along with the slots matters inside loops: a hero built in one
            // case would otherwise count as used in the next, and its button would be disabled.
            solver->heroBuiltCount[i] = 0;
        }
    }
    bool hostShown() const { return scene->ringLayer->isVisible(); }
    // A hidden label may still hold text from an earlier selection. The marker makes such leftover
    // text fail a comparison and lets a test demand that a label is hidden.
    static std::string textOf(engine::Label* label) { return label->isVisible() ? label->getString() : "(hidden)"; }

    RingScene* scene = nullptr;
    StageSolver* solver = nullptr;
    // Borrowed from the screen, not owned. A test that swaps the screen's ring has to point this
    // at the new one as well.
    TowerConstructPop* pop = nullptr;
    TowerBackGroundInfo* base = nullptr;
    std::unique_ptr<TowerBackGroundInfo> heroBase;
};

// ---- the offer auto-play reads -------------------------------------------------------------------

TEST_F(TowerConstructPopTest, BuildOffersTheFourLinesEachWhileItsCapAllowsATower) {
    const int cell = solver->stageData->cellSize;
    // A cap of 0 leaves the line without even its first tier, and a cap of 1 is the lowest that
    // allows a build. The other two lines keep the caps the stage set.
    solver->lineTierCap[0] = 0;
    solver->lineTierCap[1] = 1;
    pop->showTowerConst(base, 0, false);
    EXPECT_TRUE(pop->shown);
    // The ring is closed before the offer is read, because auto-play opens, closes and then reads:
    // the arrays have to survive the closing.
    pop->hideTowerConst();
    // Each line takes five consecutive kinds, so the first tiers are 0, 5, 10 and 15. The first
    // kind stays listed though its cap forbids it; only its enabled flag is false.
    EXPECT_EQ(kinds(), (std::array<int, 4>{0, 5, 10, 15}));
    EXPECT_EQ(enabled(), (std::array<bool, 4>{false, true, true, true}));
    // The half cell is an integer division, so a cell size of 35 gives 17 and not 17.5. Repeating
    // it here keeps the comparison exact.
    const float cx = static_cast<float>(cell / 2) + base->x * static_cast<float>(cell);
    const float cy = static_cast<float>(cell / 2) + base->y * static_cast<float>(cell);
    EXPECT_EQ(pop->buildPos, engine::Vec2(cx, cy + 31));
}

// Tiers count from 1 within a line: kind 0 is tier 1 and kind 2 is tier 3, whose two successors,
// kinds 3 and 4, need caps of 4 and 5. With cap 4 the hunter is therefore offered both, but only
// kind 3 is enabled. An unused place holds kind -1 and is disabled.
TEST_F(TowerConstructPopTest, UpgradeOffersTheNextKindsEachWhileTheLinesCapLiesAboveItsTier) {
    struct Case {
        const char* name;
        int kind;
        int cap;
        std::array<int, 4> kinds;
        std::array<bool, 4> enabled;
    };
    for (const Case& c : {Case{"archer, cap 3", 0, 3, {1, -1, -1, -1}, {true, false, false, false}},
                          Case{"hunter, cap 3", 2, 3, {3, 4, -1, -1}, {false, false, false, false}},
                          Case{"hunter, cap 4", 2, 4, {3, 4, -1, -1}, {true, false, false, false}},
                          Case{"hunter, cap 5", 2, 5, {3, 4, -1, -1}, {true, true, false, false}},
                          Case{"ranger, the last tier", 4, 5, {-1, -1, -1, -1}, {false, false, false, false}}}) {
        SCOPED_TRACE(c.name);
        solver->lineTierCap[0] = c.cap;
        solver->addTower(c.kind, 100, 100, base);
        pop->showTowerConst(base, 1, false);
        pop->hideTowerConst();
        EXPECT_EQ(kinds(), c.kinds);
        EXPECT_EQ(enabled(), c.enabled);
        // The base has to be free again before the next case adds its tower; checkTower then lets
        // the solver deal with the removal before the loop goes on.
        solver->removeTower(base->tower);
        solver->checkTower();
    }
}

TEST_F(TowerConstructPopTest, UpgradeWithoutATowerClosesWithNothingOffered) {
    // Opening the build ring first fills the offer and sets the shown flag, so the failed opening
    // has something to clear. Without this step, values left from construction could pass the
    // test.
    pop->showTowerConst(base, 0, false);
    pop->showTowerConst(base, 1, false);
    EXPECT_FALSE(pop->shown);
    EXPECT_EQ(kinds(), (std::array<int, 4>{-1, -1, -1, -1}));
    EXPECT_EQ(enabled(), (std::array<bool, 4>{}));
}

TEST_F(TowerConstructPopTest, ClosingKeepsTheOfferAndClearsTheSelectedTower) {
    solver->addTower(0, 100, 100, base);
    // The selection is set by hand, since the test calls the ring directly and no tap on the tower
    // has set it.
    solver->selectedTower = base->tower;
    pop->showTowerConst(base, 1, false);
    pop->hideTowerConst();
    EXPECT_FALSE(pop->shown);
    EXPECT_EQ(solver->selectedTower, nullptr);
    // Kind 1 is the archer's next tier. It is still readable after closing, unlike the selected
    // tower, which is reset.
    EXPECT_EQ(pop->offerKinds[0], 1);
}

// ---- the ring's nodes and its opening --------------------------------------------------------------

TEST_F(TowerConstructPopTest, TheRingIsMadeOnceOnTheRingLayerWhichIsShownExactlyWhileOpen) {
    ASSERT_NE(pop->popRoot, nullptr);
    EXPECT_EQ(pop->popRoot->getParent(), scene->ringLayer);
    EXPECT_EQ(scene->ringLayer->getChildren().size(), 1u);
    EXPECT_FALSE(hostShown());
    for (int i = 0; i < 4; ++i) {
        // The names are how a button can be found from outside the ring; the touch test at the end
        // relies on ring_0 as well.
        EXPECT_EQ(pop->offerButtons[i]->getName(), "ring_" + std::to_string(i));
        EXPECT_EQ(pop->offerButtons[i]->getParent(), pop->ringImage);
    }
    EXPECT_EQ(pop->sellButton->getName(), "ring_sell");
    // Five frames match tile indexes 0 to 4, the range the ring picks its background from.
    EXPECT_EQ(pop->ringImage->getFrameCount(), 5);

    pop->showTowerConst(base, 0, false);
    EXPECT_TRUE(hostShown());
    EXPECT_EQ(pop->ringImage->getPosition(), pop->centre);
    // The ring is centred on the cell, while a tower is drawn 31 higher, so the two positions must
    // not be used for one another.
    EXPECT_EQ(pop->centre + engine::Vec2(0, 31), pop->buildPos);
    pop->hideTowerConst();
    EXPECT_FALSE(hostShown());
    pop->showTowerConst(base, 0, false);
    EXPECT_EQ(scene->ringLayer->getChildren().size(), 1u) << "opening again makes nothing new";
}

TEST_F(TowerConstructPopTest, OpeningByBaseKindAndMode) {
    // Three different heroes, none built yet, so that the hero base has three buttons to offer.
    // Kinds for heroes start at 20, which makes kind 20 in the table hero 0.
    equip(0, 1, 2);
    struct Case {
        const char* name;
        bool heroOn;  // the hero base, else the tower base
        int standing;  // kind built first, -1 none
        int mode;
        bool open;
        int tile;
        std::array<bool, 4> buttons;
        bool sell;
        bool rangeNow;
    };
    // The tile follows the layout and is not simply the number of buttons: one, two and four
    // buttons give tiles 1, 2 and 3, but three hero buttons share tile 2 with the hunter's two. No
    // button gives tile 0, and the stone has tile 4 although it shows one button. Modes are 0 for
    // build, 1 for upgrade and 2 for stone.
    for (const Case& c : {
             Case{"tower base, build", false, -1, 0, true, 3, {true, true, true, true}, false, false},
             Case{"tower base, archer: one next kind", false, 0, 1, true, 1, {true, false, false, false}, true, true},
             Case{"tower base, hunter: two next kinds", false, 2, 1, true, 2, {true, true, false, false}, true, true},
             Case{"tower base, ranger: no next kind", false, 4, 1, true, 0, {false, false, false, false}, true, true},
             Case{"hero base, build", true, -1, 0, true, 2, {true, true, true, false}, false, false},
             Case{"hero base, level-up", true, 20, 1, true, 1, {true, false, false, false}, true, true},
             Case{"hero base, stone", true, -1, 2, true, 4, {true, false, false, false}, false, false},
             Case{"tower base, upgrade without a tower", false, -1, 1, false, 0, {}, false, false},
             Case{"hero base, level-up without a tower", true, -1, 1, false, 0, {}, false, false},
             Case{"tower base, stone", false, -1, 2, false, 0, {}, false, false},
             Case{"an unknown mode", false, -1, 3, false, 0, {}, false, false},
         }) {
        SCOPED_TRACE(c.name);
        TowerBackGroundInfo* on = c.heroOn ? heroBase.get() : base;
        if (c.standing >= 0) {
            ASSERT_NE(build(c.standing, on), nullptr);
        }
        pop->showTowerConst(on, c.mode, false);
        EXPECT_EQ(pop->shown, c.open);
        EXPECT_EQ(hostShown(), c.open);
        // For the cases that stay closed, the tile and buttons in the table are mere fillers and
        // are not compared.
        if (c.open) {
            EXPECT_EQ(pop->ringTile, c.tile);
            EXPECT_EQ(pop->ringImage->getTileIndex(), c.tile);
            EXPECT_EQ(buttonsShown(), c.buttons);
            EXPECT_EQ(pop->sellButton->isVisible(), c.sell);
            EXPECT_EQ(pop->rangeNow->isVisible(), c.rangeNow);
            EXPECT_FALSE(pop->rangeNext->isVisible());
            EXPECT_FALSE(pop->preview->isVisible());
            EXPECT_FALSE(pop->infoPanel->isVisible());
            EXPECT_EQ(pop->selectedButton, TowerConstructPop::kNoSelection);
        }
        // This also runs when the ring never opened, so closing a closed ring has to do no harm.
        pop->hideTowerConst();
        if (on->tower) solver->removeTower(on->tower);
        solver->checkTower();
    }
}

TEST_F(TowerConstructPopTest, TheRangeOfAStandingTowerIncludesItsBonus) {
    Tower* tower = build(0, base);
    // The bonus is set before the ring opens, because the circle is sized on opening.
    tower->data->bullet.rangeBonus = 30.0f;
    pop->showTowerConst(base, 1, false);
    // The circle is a scaled sprite, so its size on the map is the content size times the scale.
    // The range is used as the full width: a base range of 200 with the bonus of 30 gives an
    // ellipse 230 wide and 0.65 times that, 149.5, high.
    const float width = pop->rangeNow->getContentSize().width * pop->rangeNow->getScaleX();
    const float height = pop->rangeNow->getContentSize().height * pop->rangeNow->getScaleY();
    EXPECT_FLOAT_EQ(width, tower->data->bullet.b_shootrange + 30.0f);
    EXPECT_FLOAT_EQ(height, 0.65f * width);
    EXPECT_EQ(pop->rangeNow->getPosition(), pop->centre);
}

TEST_F(TowerConstructPopTest, TierCapsLockTheBuildAndUpgradeButtons) {
    struct Case {
        const char* name;
        int standing;  // -1: the build ring
        int cap;
        std::array<bool, 4> locks;
    };
    // Only the first line's cap is changed, so in the build ring only button 0 can gain a lock.
    // For the hunter, cap 4 opens the first successor and leaves the second locked, the same rule
    // that the enabled flags follow.
    for (const Case& c : {Case{"build, cap 0", -1, 0, {true, false, false, false}},
                          Case{"build, cap 3", -1, 3, {false, false, false, false}},
                          Case{"hunter, cap 3: both fourth tiers", 2, 3, {true, true, false, false}},
                          Case{"hunter, cap 4", 2, 4, {false, true, false, false}},
                          Case{"hunter, cap 5", 2, 5, {false, false, false, false}},
                          Case{"archer, cap 3", 0, 3, {false, false, false, false}}}) {
        SCOPED_TRACE(c.name);
        solver->lineTierCap[0] = c.cap;
        if (c.standing >= 0) build(c.standing, base);
        pop->showTowerConst(base, c.standing >= 0 ? 1 : 0, false);
        EXPECT_EQ(locksShown(), c.locks);
        for (int i = 0; i < 4; ++i) {
            // What a hidden button carries is left open here, so only visible ones are checked for
            // icon and price.
            if (!pop->offerButtons[i]->isVisible()) continue;
            // A locked button has no icon and no price; an open one has both.
            EXPECT_EQ(pop->offerButtons[i]->getChildByTag(TowerConstructPop::kIconTag) == nullptr, c.locks[i]) << i;
            EXPECT_EQ(pop->priceLabels[i]->isVisible(), !c.locks[i]) << i;
        }
        pop->hideTowerConst();
        if (base->tower) solver->removeTower(base->tower);
        solver->checkTower();
    }
}

// A locked button is not inert. One tap closes the ring without selecting anything, and the gold
// of 1000 shows that the refusal has nothing to do with the price.
TEST_F(TowerConstructPopTest, TappingALockedButtonClosesTheRing) {
    solver->lineTierCap[0] = 0;
    setGold(1000);
    pop->showTowerConst(base, 0, false);
    tap(0);
    EXPECT_FALSE(pop->shown);
    EXPECT_FALSE(hostShown());
    EXPECT_EQ(gold(), 1000);
    EXPECT_EQ(base->tower, nullptr);
}

TEST_F(TowerConstructPopTest, HeroSlotsFreeBuiltLockedAndOutOfRange) {
    // Slot 0 free, slot 1 built once in this battle, slot 2 empty; then indexes past the table.
    struct Case {
        const char* name;
        std::array<int, 3> heroes;
        std::array<int, 3> built;
        std::array<int, 4> kinds;
        std::array<bool, 4> enabled;
        std::array<bool, 3> used;
        std::array<bool, 3> locked;
    };
    // A hero's kind is 20 plus its index, so hero 3 is offered as 23. A hero already built keeps
    // that kind and gets the used mark, while an empty slot or an index outside the table gives -1
    // and a lock. Index 8 is the last valid one and gives 28. The fourth button has no hero slot
    // and stays at -1.
    for (const Case& c : {Case{"free, built, empty", {0, 3, -1}, {0, 1, 0}, {20, 23, -1, -1}, {true, false, false, false},
                               {false, true, false}, {false, false, true}},
                          Case{"indexes outside 0-8", {9, -5, 8}, {0, 0, 0}, {-1, -1, 28, -1}, {false, false, true, false},
                               {false, false, false}, {true, true, false}}}) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) {
            solver->heroSlot[i] = c.heroes[i];
            solver->heroBuiltCount[i] = c.built[i];
        }
        pop->showTowerConst(heroBase.get(), 0, false);
        EXPECT_EQ(kinds(), c.kinds);
        EXPECT_EQ(enabled(), c.enabled);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(pop->usedMarks[i]->isVisible(), c.used[i]) << i;
            EXPECT_EQ(pop->locks[i]->isVisible(), c.locked[i]) << i;
            // The used hero keeps its picture; an empty slot shows none.
            EXPECT_EQ(pop->offerButtons[i]->getChildByTag(TowerConstructPop::kIconTag) != nullptr, !c.locked[i]) << i;
            // The price is compared only where the hero can be bought; it is shown as a whole
            // number, cut off rather than rounded.
            if (c.enabled[i]) {
                EXPECT_EQ(pop->priceLabels[i]->getString(),
                          std::to_string(static_cast<int>(record(c.kinds[i])->getConstCost())));
            }
        }
        pop->hideTowerConst();
    }
}

TEST_F(TowerConstructPopTest, HeroLevelUpIsOfferedUpToTheFifthLevel) {
    equip(0, -1, -1);
    Tower* hero = build(20, heroBase.get());
    ASSERT_NE(hero, nullptr);
    // Costs are stored under the level being reached, so entry 5 is the price of going from level
    // 4 to 5.
    heroLevels(0)->setCost(5, 220.0f);
    // The level is set directly, which skips four purchases. It has to happen before the ring
    // opens, since the offer depends on it.
    hero->heroLevel = 4;
    pop->showTowerConst(heroBase.get(), 1, false);
    EXPECT_EQ(buttonsShown(), (std::array<bool, 4>{true, false, false, false}));
    EXPECT_TRUE(pop->offerEnabled[0]);
    EXPECT_EQ(pop->priceLabels[0]->getString(), "220");
    EXPECT_EQ(pop->ringTile, 1);
    setGold(220);
    tap(0);
    tap(0);
    EXPECT_EQ(hero->heroLevel, 5);
    EXPECT_EQ(gold(), 0);

    // At level 5 there is nothing left to buy, so the buttons vanish and the tile falls back to 0,
    // but the ring must still open because the hero can be sold.
    pop->showTowerConst(heroBase.get(), 1, false);
    EXPECT_EQ(buttonsShown(), (std::array<bool, 4>{}));
    EXPECT_EQ(pop->ringTile, 0);
    EXPECT_TRUE(pop->sellButton->isVisible());
}

// ---- purchases ------------------------------------------------------------------------------------

TEST_F(TowerConstructPopTest, EveryPurchaseTakesTwoTapsAndTheExactPrice) {
    enum What { Build, Upgrade, HeroBuild, HeroLevelUp, Stone };
    struct Case {
        const char* name;
        What what;
        // The smallest shortfall, 0.01, is one unit of the stored gold and shows that the price is
        // compared exactly, not after rounding.
        float shortBy;  // 0: gold exactly the price
    };
    for (const Case& c : {Case{"build", Build, 0}, Case{"build, short", Build, 0.01f}, Case{"upgrade", Upgrade, 0},
                          Case{"upgrade, short", Upgrade, 0.5f}, Case{"hero build", HeroBuild, 0},
                          Case{"hero build, short", HeroBuild, 1}, Case{"hero level-up", HeroLevelUp, 0},
                          Case{"hero level-up, short", HeroLevelUp, 0.01f}, Case{"stone", Stone, 0},
                          Case{"stone, short", Stone, 0.25f}}) {
        SCOPED_TRACE(c.name);
        // Also resets the built counters. The hero build case leaves slot 0 counted as built, and
        // the case after it would otherwise find the button disabled and never reach the price
        // check.
        equip(1, -1, -1);
        record(1)->setConstCost(110.0f);  // the upgrade's price is the next kind's build cost
        // A new hero stands at level 0, so its first level-up is paid from entry 1.
        heroLevels(1)->setCost(1, 30.0f);
        TowerBackGroundInfo* on = (c.what == Build || c.what == Upgrade) ? base : heroBase.get();
        Tower* old = nullptr;
        if (c.what == Upgrade) old = build(0, base);
        if (c.what == HeroLevelUp) old = build(21, heroBase.get());
        const int mode = c.what == Stone ? 2 : (c.what == Upgrade || c.what == HeroLevelUp) ? 1 : 0;
        pop->showTowerConst(on, mode, false);
        // Copied while the ring is open, to be compared after the purchase has closed it.
        const engine::Vec2 spot = pop->buildPos;
        const float price = c.what == Build       ? record(0)->getConstCost()
                            : c.what == Upgrade   ? 110.0f
                            : c.what == HeroBuild ? record(21)->getConstCost()
                            : c.what == HeroLevelUp ? 30.0f
                                                    : heroBase->getBlockCost();
        // The largest shortfall in the table is 1, so a price above 1 keeps the gold positive in
        // the short cases.
        ASSERT_GT(price, 1.0f);
        setGold(price - c.shortBy);
        // Floats and sounds are counted per case, so both records have to be emptied after the
        // tower is set up and before the first tap.
        scene->reduced.clear();
        audio::AudioEngine::getInstance()->clearCallLog();

        tap(0);  // selects
        EXPECT_EQ(pop->selectedButton, 0);
        EXPECT_TRUE(pop->checkMark->isVisible());
        EXPECT_EQ(pop->checkMark->getParent(), pop->offerButtons[0]);
        EXPECT_TRUE(pop->infoPanel->isVisible());
        EXPECT_EQ(played("TOWER_SELECT_UPGRADE_BTN_TAB"), 1);
        // A build shows a picture of the tower to come, and an upgrade shows the next range
        // instead. The stone, with mode 2, shows neither.
        EXPECT_EQ(pop->preview->isVisible(), mode == 0);
        EXPECT_EQ(pop->rangeNext->isVisible(), mode == 1);
        EXPECT_TRUE(pop->shown);
        EXPECT_EQ(gold(), price - c.shortBy) << "the first tap buys nothing";

        tap(0);  // buys, or only complains
        if (c.shortBy > 0) {
            EXPECT_EQ(played("TOWER_SELECT_NOMONEY"), 1);
            EXPECT_EQ(played("TOWER_BUILD_BASEBUILD_UPGRADE_START"), 0);
            // A refused purchase leaves the ring open with its selection and panel, so another tap
            // can buy as soon as there is enough gold.
            EXPECT_TRUE(pop->shown);
            EXPECT_EQ(pop->selectedButton, 0);
            EXPECT_TRUE(pop->infoPanel->isVisible());
            EXPECT_EQ(gold(), price - c.shortBy);
            EXPECT_TRUE(scene->reduced.empty());
            // The value of old is null for the build and stone cases and the standing tower for
            // the others, so one comparison covers both.
            EXPECT_EQ(on->tower, old);
        } else {
            EXPECT_EQ(played("TOWER_SELECT_NOMONEY"), 0);
            EXPECT_EQ(played("TOWER_BUILD_BASEBUILD_UPGRADE_START"), 1);
            EXPECT_FALSE(pop->shown);
            EXPECT_FALSE(hostShown());
            EXPECT_EQ(gold(), 0.0f);
            // Fatal on purpose: the next two lines index the first entry, which must exist.
            ASSERT_EQ(scene->reduced.size(), 1u);
            EXPECT_EQ(scene->reduced[0].at, spot);
            EXPECT_EQ(scene->reduced[0].amount, static_cast<int>(price));
            switch (c.what) {
                case Build:
                    ASSERT_NE(base->tower, nullptr);
                    EXPECT_EQ(base->tower->kind, 0);
                    EXPECT_EQ(base->tower->imagePos, spot);
                    break;
                case Upgrade:
                    ASSERT_NE(base->tower, nullptr);
                    // An upgrade puts a new tower object on the base, so a pointer kept from
                    // before it no longer refers to the tower standing there.
                    EXPECT_NE(base->tower, old);
                    EXPECT_EQ(base->tower->kind, 1);
                    // Reads the replaced tower, which therefore has to outlive the purchase.
                    // checkTower is called only at the end of the case, after the last use of the
                    // old pointer.
                    EXPECT_EQ(base->tower->imagePos, old->imagePos);
                    break;
                case HeroBuild:
                    ASSERT_NE(heroBase->tower, nullptr);
                    EXPECT_EQ(heroBase->tower->kind, 21);
                    EXPECT_EQ(solver->heroBuiltCount[0], 1);
                    break;
                case HeroLevelUp:
                    // Unlike a tower upgrade, a hero's level-up changes the same object, so the
                    // old pointer shows the new level.
                    EXPECT_EQ(old->heroLevel, 1);
                    break;
                case Stone:
                    // Paying for the stone builds nothing; the base is left without a tower.
                    EXPECT_EQ(heroBase->tower, nullptr);
                    break;
            }
        }
        // The short cases arrive here with the ring still open; for the others this is a second
        // close.
        pop->hideTowerConst();
        for (TowerBackGroundInfo* b : {base, heroBase.get()}) {
            if (b->tower) solver->removeTower(b->tower);
        }
        solver->checkTower();
    }
}

TEST_F(TowerConstructPopTest, SelectingAnotherButtonMovesTheSelection) {
    setGold(10000);
    pop->showTowerConst(base, 0, false);
    tap(0);
    // The second tap lands on a different button, so it must select and not buy, even with plenty
    // of gold. Only a repeated tap on the same button is a confirmation.
    tap(1);
    EXPECT_EQ(pop->selectedButton, 1);
    EXPECT_EQ(pop->checkMark->getParent(), pop->offerButtons[1]);
    EXPECT_EQ(base->tower, nullptr);
    EXPECT_EQ(gold(), 10000);
    const float range = pop->rangeNow->getContentSize().width * pop->rangeNow->getScaleX();
    // In the build ring the current range circle has no standing tower to measure, so it shows the
    // basic range of the selected kind, here kind 5 on button 1.
    EXPECT_FLOAT_EQ(range, TowerConstructPop::getBasicShootRangeLv(record(5)));
    tap(1);
    ASSERT_NE(base->tower, nullptr);
    EXPECT_EQ(base->tower->kind, 5);
}

TEST_F(TowerConstructPopTest, TheTutorialHookRunsOnlyWhileATutorialRuns) {
    setGold(10000);
    // Mode and step are set to fixed values and left alone, so the only thing that differs between
    // the two purchases is the running flag.
    scene->tutorMode = 0;
    scene->tutorStep = 1;
    pop->showTowerConst(base, 0, false);
    tap(0);
    tap(0);
    EXPECT_EQ(scene->tutorCalls, 0);
    solver->removeTower(base->tower);
    solver->checkTower();
    scene->tutorRunning = true;
    pop->showTowerConst(base, 0, false);
    tap(0);
    tap(0);
    // The whole purchase, both taps together, makes one call.
    EXPECT_EQ(scene->tutorCalls, 1);
}

TEST_F(TowerConstructPopTest, TheTintComparesTheWholeGoldAndThePurchaseTheExactGold) {
    record(0)->setConstCost(69.5f);
    // The whole gold is 69, below the price of 69.5, so the button is grey, yet the exact 69.7 is
    // enough to buy. At 70.2 the whole gold is 70 and the button turns white.
    setGold(69.7f);
    pop->showTowerConst(base, 0, false);
    const engine::Color3B grey(64, 64, 64);
    EXPECT_EQ(pop->priceLabels[0]->getColor(), grey);
    EXPECT_EQ(pop->offerButtons[0]->getChildByTag(TowerConstructPop::kIconTag)->getColor(), grey);
    EXPECT_EQ(pop->priceLabels[1]->getColor(), grey) << "the bomb costs more";
    setGold(70.2f);
    // Recolours the open ring in place; setting the gold by itself does not reach the ring in this
    // test.
    pop->changeTowerConstState();
    EXPECT_EQ(pop->priceLabels[0]->getColor(), engine::Color3B::WHITE);
    setGold(69.7f);
    pop->changeTowerConstState();
    EXPECT_EQ(pop->priceLabels[0]->getColor(), grey);
    tap(0);
    tap(0);
    ASSERT_NE(base->tower, nullptr) << "grey, and still bought";
    EXPECT_NEAR(gold(), 0.2f, 0.015f);  // the gold is kept in hundredths
}

TEST_F(TowerConstructPopTest, TheStoneRingShowsTheEmptyNoticeWithoutEquippedHeroesAndStillSells) {
    // The first index, 4, holds the equipped heroes by slot, with -1 for an empty one. The ring
    // counts them in its constructor, which is why the values are written before a new ring is
    // made.
    manager->saveData->setAppData(4, 0, -1);
    manager->saveData->setAppData(4, 1, 12);  // no hero: past the table
    manager->saveData->setAppData(4, 2, -1);
    auto* fresh = new TowerConstructPop(scene);
    EXPECT_EQ(fresh->equippedHeroCount, 0);
    // The old ring is released before the screen's pointer is overwritten. The new one carries the
    // reference from its creation, which passes to the screen with the assignment.
    scene->towerConstructPop->release();
    scene->towerConstructPop = fresh;
    pop = fresh;
    EXPECT_EQ(scene->ringLayer->getChildren().size(), 1u) << "the replaced ring took its nodes along";

    pop->showTowerConst(heroBase.get(), 2, false);
    EXPECT_TRUE(pop->emptyText->isVisible());
    EXPECT_EQ(pop->emptyText->getTag(), TowerConstructPop::kEmptyTextTag);
    setGold(heroBase->getBlockCost());
    // Taken just before the taps, so that the refreshes made by earlier steps do not count towards
    // the one expected from the purchase.
    const int refreshes = scene->notices.uiRefreshes;
    tap(0);
    EXPECT_EQ(textOf(pop->panelNameLabel), manager->getstringDataStr("heroblock_title"));
    EXPECT_FALSE(pop->rangeNow->isVisible());
    tap(0);
    EXPECT_FALSE(pop->shown);
    EXPECT_EQ(gold(), 0.0f);
    EXPECT_EQ(scene->notices.uiRefreshes, refreshes + 1);
}

// ---- the sale -------------------------------------------------------------------------------------

TEST_F(TowerConstructPopTest, SellingTakesTwoTapsPaysTheRefundAndCountsTheSale) {
    Tower* tower = build(0, base);
    // Read before the sale, because the tower and its data are not to be used once it is sold.
    const float refund = tower->data->getSelCost();
    ASSERT_GT(refund, 0.0f);
    setGold(10);
    // The count is kept in the save and may not start at zero, so the test compares the
    // difference.
    const float soldBefore = appData(9, 5);
    pop->showTowerConst(base, 1, false);
    // Selecting the upgrade first brings up the next range, which gives the sell tap something to
    // take away.
    tap(0);
    EXPECT_TRUE(pop->rangeNext->isVisible());
    tapSell();
    EXPECT_EQ(played("TOWER_SELL"), 1);
    EXPECT_EQ(played("TOWER_SELECT_UPGRADE_BTN_TAB"), 1) << "only the upgrade button's selection";
    // The sell button shares the selection field with the four offers. Its tag takes the place of
    // an index, so code that indexes the button array must not use this value unchecked.
    EXPECT_EQ(pop->selectedButton, TowerConstructPop::kSellTag);
    EXPECT_FALSE(pop->rangeNext->isVisible());
    EXPECT_EQ(pop->checkMark->getParent(), pop->sellButton);
    EXPECT_EQ(textOf(pop->panelRefundLabel), "+" + std::to_string(static_cast<int>(refund)));
    EXPECT_EQ(textOf(pop->panelAttackLabel), "(hidden)");
    EXPECT_EQ(base->tower, tower);

    tapSell();
    EXPECT_EQ(played("TOWER_SELL"), 2) << "every release";
    EXPECT_EQ(base->tower, nullptr);
    EXPECT_FALSE(pop->shown);
    EXPECT_FLOAT_EQ(gold(), 10 + refund);
    EXPECT_EQ(appData(9, 5), soldBefore + 1);
    // The sale reports its achievement last, so the newest entry is the one to look at.
    EXPECT_EQ(scene->notices.achievements.back(), 7);
    ASSERT_EQ(scene->added.size(), 1u);
    EXPECT_EQ(scene->added[0].amount, static_cast<int>(refund));
}

TEST_F(TowerConstructPopTest, SellingAHeroFreesTheSlotItWasBuiltFromNeverBelowZero) {
    struct Case {
        const char* name;
        std::array<int, 3> heroes;
        std::array<int, 3> builtBefore;
        std::array<int, 3> builtAfter;
    };
    // In the second case both slots hold hero 2 but only slot 1 was built, so the sale has to pass
    // over slot 0 and free the other. In the third no slot holds hero 2, and the counters must
    // stay at 0 instead of dropping to -1.
    for (const Case& c : {Case{"its own slot", {4, 2, -1}, {1, 0, 0}, {0, 0, 0}},
                          Case{"two slots, the second built", {2, 2, -1}, {0, 1, 0}, {0, 0, 0}},
                          Case{"no slot holds it any more", {-1, 5, -1}, {0, 0, 0}, {0, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        // Derives the tower from the first slot: hero 4 gives kind 24, and the other two cases
        // give kind 22.
        const int kind = 20 + (c.heroes[0] == 4 ? 4 : 2);
        for (int i = 0; i < 3; ++i) {
            solver->heroSlot[i] = c.heroes[i];
            solver->heroBuiltCount[i] = c.builtBefore[i];
        }
        // The tower is placed without the ring's purchase, so the table supplies the counters that
        // a purchase would have left.
        build(kind, heroBase.get());
        const float heroesSold = appData(9, 7);
        pop->showTowerConst(heroBase.get(), 1, false);
        tapSell();
        tapSell();
        EXPECT_EQ(heroBase->tower, nullptr);
        EXPECT_EQ(appData(9, 7), heroesSold + 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(solver->heroBuiltCount[i], c.builtAfter[i]) << i;
        solver->checkTower();
        // The freed slot sells at the plain build cost again, never below it.
        pop->showTowerConst(heroBase.get(), 0, false);
        for (int i = 0; i < 3; ++i) {
            if (pop->offerEnabled[i]) {
                // Prices are whole numbers here, so the record's cost is cut in the same way
                // before comparing.
                EXPECT_EQ(pop->priceOf(i), std::trunc(record(pop->offerKinds[i])->getConstCost()));
            }
        }
        pop->hideTowerConst();
    }
}

TEST_F(TowerConstructPopTest, TheLastTrialCopyEmptiesTheSlotsOnlyOfAHeroNotOwned) {
    for (const bool owned : {false, true}) {
        SCOPED_TRACE(owned ? "owned" : "trial only");
        // Hero 3 sits in slots 0 and 2 and hero 0 in between, so the test can tell emptying by
        // hero from emptying by position.
        for (int i = 0; i < 3; ++i) manager->saveData->setAppData(4, i, i == 1 ? 0 : 3);
        // The save marks hero 3 as owned or not under index 3, and holds its trial copies under
        // index 11. One copy is left, so this build uses up the last.
        manager->saveData->setAppData(3, 3, owned ? 1 : 0);
        manager->saveData->setAppData(11, 3, 1);
        // The battle has its own slots, which must match the save for the ring to offer the same
        // heroes.
        equip(3, 0, 3);
        setGold(10000);
        pop->showTowerConst(heroBase.get(), 0, false);
        tap(0);
        tap(0);
        ASSERT_NE(heroBase->tower, nullptr);
        EXPECT_EQ(heroBase->tower->kind, 23);
        EXPECT_EQ(appData(11, 3), 0.0f);
        // When the hero is not owned, both slots that held it are emptied, not just the one it was
        // built from. The copy is spent in either case.
        EXPECT_EQ(appData(4, 0), owned ? 3.0f : -1.0f);
        EXPECT_EQ(appData(4, 1), 0.0f);
        EXPECT_EQ(appData(4, 2), owned ? 3.0f : -1.0f);
        EXPECT_EQ(solver->heroSlot[0], 3) << "the hero stays in this battle";
        solver->removeTower(heroBase->tower);
        solver->checkTower();
    }
}

// ---- the information panel and the map ----------------------------------------------------------

TEST_F(TowerConstructPopTest, ThePanelShowsNameAttackAndSpeedOfTheSelection) {
    TowerData* archer = record(0);
    // Fractions are chosen so that cutting and rounding give different texts. Damage is multiplied
    // by the attack rate and then cut, and the spread is cut on its own and added: with a rate of
    // 0 the panel would read 5~8, where rounding would give 6~10.
    archer->bullet.b_damage = 5.9f;
    archer->bullet.b_damagerange = 3.7f;
    archer->bullet.b_reloadtime = 0.8f;
    // Puts the saved level at 0, to match the first entry of the attack table used below.
    manager->saveData->setAppData(5, 0, 0);
    pop->showTowerConst(base, 0, false);
    tap(0);
    EXPECT_EQ(textOf(pop->panelNameLabel), "Archer");
    const float attackRate = manager->gameRawData->getTowerLvUpData("tower_archer")->lv_up_attack[0];
    const int attack = static_cast<int>(5.9f * (1 + attackRate));
    EXPECT_EQ(textOf(pop->panelAttackLabel), std::to_string(attack) + "~" + std::to_string(3 + attack));
    EXPECT_EQ(textOf(pop->panelSpeedLabel), "Very fast");
    EXPECT_EQ(textOf(pop->panelDescLabel), manager->getstringDataStr("tower_basic_desc_0"));
    EXPECT_FALSE(pop->panelGoldIcon->isVisible());
    EXPECT_EQ(textOf(pop->panelNoteLabel), "(hidden)");

    pop->hideTowerConst();
    equip(0, -1, -1);
    Tower* hero = build(20, heroBase.get());
    hero->heroLevel = 1;
    pop->showTowerConst(heroBase.get(), 1, false);
    tap(0);
    // The panel names the level after the purchase and counts from 1. The hero is at 1, would rise
    // to 2, and is shown as Lv.3.
    EXPECT_EQ(textOf(pop->panelNameLabel), manager->getstringDataStr("tower_basic_name_20") + " Lv.3");
}

TEST_F(TowerConstructPopTest, TheSpeedWordsByReloadTime) {
    struct Case {
        float reload;
        const char* key;
    };
    // The values sit on or next to the limits. A reload time of exactly 1.0 takes the faster word,
    // while 1.01 already falls into the next one; 4.1 is still slow and 4.2 is very slow.
    for (const Case& c : {Case{4.2f, "speed_veryslow"}, Case{4.1f, "speed_slow"}, Case{3.0f, "speed_normal"},
                          Case{2.0f, "speed_fast"}, Case{1.01f, "speed_fast"}, Case{1.0f, "speed_veryfast"}}) {
        EXPECT_STREQ(TowerConstructPop::speedWordKey(c.reload), c.key) << c.reload;
    }
    EXPECT_FALSE(manager->getstringDataStr("speed_veryfast").empty());
}

TEST_F(TowerConstructPopTest, ThePanelSideAndThePanningNearAnEdge) {
    VLZoomScrollView* view = scene->mapView;
    // Fixed sizes make the visible part of the map independent of the device, so the edge
    // positions can be worked out by hand.
    view->setContentSize(engine::Size(1280, 720));
    view->setInnerContainerSize(engine::Size(3000, 2000));
    const int cell = solver->stageData->cellSize;
    struct Case {
        const char* name;
        engine::Vec2 start;  // inner container position
        float cellX, cellY;
        bool panelOnRight;
        engine::Vec2 end;
    };
    // With the container at (-500, -300) the visible map is x 510-1770, y 390-930.
    for (const Case& c : {Case{"inside, left half", {-500, -300}, 20, 18, true, {-500, -300}},
                          Case{"inside, right half", {-500, -300}, 34, 18, false, {-500, -300}},
                          Case{"past the left edge", {-500, -300}, 12, 18, true, {-500 + (510 - (17 + 12 * 35 - 140.0f)), -300}},
                          Case{"past the top", {-500, -300}, 20, 24, true, {-500, -300 - ((17 + 24 * 35 + 140.0f) - 930)}}}) {
        SCOPED_TRACE(c.name);
        // The expected positions are worked out for this cell size and mean nothing with another.
        ASSERT_EQ(cell, 35);
        view->setInnerContainerPosition(c.start);
        TowerBackGroundInfo at(c.cellX, c.cellY, TowerBackGroundInfo::kTowerBase, 0);
        pop->showTowerConst(&at, 0, true);
        EXPECT_EQ(pop->panelOnRight, c.panelOnRight);
        EXPECT_EQ(view->getInnerContainerPosition(), c.end);
        // Without gold the tap can still select, and the panel is placed at that moment.
        setGold(0);
        tap(0);
        const float expectedX = pop->centre.x + (c.panelOnRight ? 315.0f : -315.0f);
        EXPECT_EQ(pop->infoPanel->getPosition(), engine::Vec2(expectedX, pop->centre.y));
        pop->hideTowerConst();
    }
    // Without scroll the map stays and the panel goes right.
    view->setInnerContainerPosition(engine::Vec2(-500, -300));
    // Its centre, at 17 + 2 * 35 = 87 on both axes, is well outside the visible map, so a ring
    // that did scroll would have to move the container.
    TowerBackGroundInfo far(2, 2, TowerBackGroundInfo::kTowerBase, 0);
    pop->showTowerConst(&far, 0, false);
    EXPECT_TRUE(pop->panelOnRight);
    EXPECT_EQ(view->getInnerContainerPosition(), engine::Vec2(-500, -300));
}

}  // namespace

namespace {

// The ring on a battle screen entered as the loading overlay opens it, tapped with real touches.
class TowerConstructPopTouchTest : public play_scene_test::PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
        for (const char* sheet : {"common", "game", "tower_0", "tower_1"}) {
            cache->addSpriteFramesWithFile(std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small/" + sheet + ".plist");
        }
    }
    void TearDown() override {
        PlaySceneTest::TearDown();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    // Sends a complete tap through the engine, unlike the direct handler calls above. The node's
    // middle goes from its own space to the world and then to the view, whose y axis runs
    // downwards. Begin and end share one point, so the touch cannot be taken for a drag, and one
    // frame is run afterwards.
    void touch(engine::Node* node) {
        const engine::Size& size = node->getContentSize();
        const engine::Vec2 world = node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        const engine::Vec2 view = engine::Director::getInstance()->convertToUI(world);
        const intptr_t ids[] = {1};
        const float xs[] = {view.x};
        const float ys[] = {view.y};
        engine::GLView* gl = engine::Director::getInstance()->getOpenGLView();
        gl->handleTouchesBegin(1, ids, xs, ys);
        gl->handleTouchesEnd(1, ids, xs, ys);
        run(play_scene_test::kFrame);
    }
};

TEST_F(TowerConstructPopTouchTest, TwoTapsOnANamedButtonBuildAndTheRingIgnoresTapsWhileInputIsOff) {
    PlayScene* screen = enterBattle();
    ASSERT_NE(screen, nullptr);
    run(0.5f);
    StageSolver* solver = screen->stageSolver;
    TowerConstructPop* pop = screen->towerConstructPop;
    TowerBackGroundInfo* base = solver->stageData->towerPointList.at(0);
    // Enough gold for the build, so the result depends only on whether the taps arrive.
    solver->stageData->setResource(1000);
    pop->showTowerConst(base, 0, false);
    CCTouchSprite* archer = pop->offerButtons[0];
    ASSERT_EQ(archer->getName(), "ring_0");

    // With the screen's listener off, the touch must not even select. Were it to get through, the
    // next tap would count as the second and buy too early.
    screen->getTouchListener()->setEnabled(false);  // as under a modal pop-up
    touch(archer);
    EXPECT_EQ(pop->selectedButton, TowerConstructPop::kNoSelection);
    screen->getTouchListener()->setEnabled(true);

    touch(archer);
    EXPECT_EQ(pop->selectedButton, 0);
    touch(archer);
    ASSERT_NE(base->tower, nullptr);
    EXPECT_EQ(base->tower->kind, 0);
    EXPECT_FALSE(pop->shown);
    EXPECT_FALSE(screen->ringLayer->isVisible());
}

}  // namespace
