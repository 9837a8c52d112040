/*
 * Shows a ring of buttons around one map cell, from which the player builds, upgrades, levels up
 * or sells a tower, or clears the stone from a hero base. The constructor creates the nodes once;
 * showTowerConst then picks the base and the mode, and setTowerConstInfo fills offerKinds and
 * offerEnabled, on which the tap handlers, the tint and the purchase rely. A first tap on an offer
 * selects it and fills the information panel, and a second tap on the same button buys or sells.
 * Both end in hideTowerConst, which clears the base, so the ring must be opened again before the
 * next deal. Prices for tint and purchase come from priceOf, and setTowerConstInfo must show the
 * same figures.
 */
#include "battle/scene/tower_construct_pop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "app/game_definitions.h"
#include "app/save_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/play_scene_helpers.h"
#include "battle/units/tower.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_basic_lv_up_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_hero_lv_up_data.h"
#include "gamedata/tower_kind.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"

namespace {

constexpr const char* kKindIconFrames[20] = {
    "game/archer.webp",  "game/upgrade.webp", "game/upgrade.webp", "game/musket.webp",    "game/ranger.webp",
    "game/cannon.webp",  "game/upgrade.webp", "game/upgrade.webp", "game/fire.webp",      "game/multi.webp",
    "game/magic.webp",   "game/upgrade.webp", "game/upgrade.webp", "game/wizard.webp",    "game/warlock.webp",
    "game/slow.webp",    "game/upgrade.webp", "game/upgrade.webp", "game/blizzard.webp",  "game/alchemist.webp",
};
static_assert(TowerConstructPop::kKindCount == kTowerTableSize, "the preview shows the tower pictures");

// Button offsets from the ring image's centre, by layout.
constexpr engine::Vec2 kFourButtons[4] = {{-68, 72}, {69, 72}, {68, -65}, {-68, -65}};
// Serves the three hero slots and also a tower with two upgrades, which uses the first two places.
constexpr engine::Vec2 kThreeButtons[3] = {{-71, 71}, {71, 71}, {0, -85}};
constexpr engine::Vec2 kOneButton{0, 92};
// The same spot as the third place of kThreeButtons. The two do not meet, because a tower offers
// at most two upgrades and the hero slots are shown without the sell button.
constexpr engine::Vec2 kSellButton{0, -85};
constexpr engine::Vec2 kButtonCentre{51, 51};
constexpr float kIconSize = 66.0f;
// Ranges are drawn as flattened ellipses: a range of 200 is 200 wide and 130 high.
constexpr float kRangeHeightShare = 0.65f;
const engine::Color3B kShortColour(64, 64, 64);

// The statistics of one sale.
constexpr int kStatisticTowerSold = 5;
constexpr int kStatisticHeroSold = 7;
constexpr int kAchievementSales = 7;

// The visible map leaves these margins of the 1280 x 720 screen free.
constexpr float kMarginX = 10.0f;
// Margins and visible size belong together: 10 + 1260 + 10 = 1280 and 90 + 540 + 90 = 720. Change
// one and the other must follow.
constexpr float kMarginY = 90.0f;
constexpr float kVisibleWidth = 1260.0f;
constexpr float kVisibleHeight = 540.0f;

AppManager* appManager() { return AppManager::sharedAppManager(); }

const GameRawData* rawData() {
    AppManager* manager = appManager();
    return manager ? manager->gameRawData : nullptr;
}

SaveData* saveData() {
    AppManager* manager = appManager();
    return manager ? manager->saveData.get() : nullptr;
}

// Without a save each entry reads as 0, which for the research lines means level 0.
float appData(int main, int sub) {
    SaveData* save = saveData();
    return save ? save->getAppData(main, sub) : 0.0f;
}

const TowerData* recordOf(int kind) {
    const GameRawData* raw = rawData();
    // The range test protects the name table. It also turns the -1 of an empty button into a null
    // record, so callers can pass offerKinds entries straight in.
    if (!raw || kind < 0 || kind >= tower_kind_cnt) return nullptr;
    return raw->getTowerData(kTowerKindNames[kind]);
}

const TowerHeroLvUpData* heroLevelRecord(int kind) {
    const GameRawData* raw = rawData();
    // Hero kinds follow one another from tower_kind_hero_1, while the record names count from 1:
    // the third hero has index 2 and is looked up as "tower_hero_3".
    const int hero = kind - tower_kind_hero_1;
    if (!raw || hero < 0 || hero >= TowerConstructPop::kHeroCount) return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "tower_hero_%d", hero + 1);
    return raw->getHeroTowerLvUpData(name);
}

// The family's research line and its saved level, as the towers themselves read them.
const TowerBasicLvUpData* familyRecord(int family, int* level) {
    *level = 0;
    const GameRawData* raw = rawData();
    if (!raw || family < 0 || family >= kTowerLvUpKindCount) return nullptr;
    // The limits are compared as floats before the cast, since casting a float that does not fit
    // an int is undefined. A NaN fails both comparisons and leaves level 0; a fraction below the
    // top level is cut, so 2.7 gives 2.
    const float saved = appData(SaveData::kUpgradeLevel, family);
    // A damaged or edited save counts as the nearest end of the table.
    if (saved >= static_cast<float>(TowerBasicLvUpData::kLevelCount - 1)) {
        *level = TowerBasicLvUpData::kLevelCount - 1;
    } else if (saved > 0.0f) {
        *level = static_cast<int>(saved);
    }
    return raw->getTowerLvUpData(kTowerLvUpKindNames[family]);
}

void playSound(const char* name) {
    if (AppManager* manager = appManager()) manager->playSoundEffect(name);
}

std::string text(const char* key) {
    AppManager* manager = appManager();
    return manager ? manager->getstringDataStr(key) : std::string();
}

// The pattern is used as a printf format and must hold exactly one %d. Keys longer than 39
// characters would be cut.
std::string kindText(const char* pattern, int kind) {
    char key[40];
    std::snprintf(key, sizeof key, pattern, kind);
    return text(key);
}

// A sprite of the frame, or an empty one when the cache lacks it: the ring keeps its shape.
engine::Sprite* frameSprite(const char* frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : engine::Sprite::create();
}

engine::Label* fontLabel(const char* font, const std::string& value) {
    engine::Label* label = engine::Label::createWithBMFont(font, value);
    // When the bitmap font cannot be loaded the text falls back to the system font, so build() can
    // place the label without testing it.
    return label ? label : engine::Label::createWithSystemFont(value, "", 20.0f);
}

// The middle in the node's own coordinates, before any scaling, which is the space its children
// are placed in.
engine::Vec2 middleOf(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return engine::Vec2(size.width / 2.0f, size.height / 2.0f);
}

void moveOnto(engine::Node* node, engine::Node* parent, engine::Vec2 position, int z) {
    if (!node || !parent) return;
    if (node->getParent() != parent) {
        // Leaving the old parent drops that parent's reference, so the caller must hold one of its
        // own, as build() does for checkMark. Passing false keeps the node's actions for the new
        // parent.
        if (node->getParent()) node->removeFromParentAndCleanup(false);
        parent->addChild(node, z);
    }
    node->setPosition(position);
}

// Worked out by buy() from the base and the mode, and read only to decide whether the tutorial
// moves on.
enum class Purchase { Build, Upgrade, HeroBuild, HeroLevelUp, StoneRemoval };

// The tutorial steps that a purchase completes.
bool purchaseAdvancesTutorial(Purchase purchase, int tutorial, int step) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a purchase is added. In tutorial 1 the matching steps are 1 for the stone, 3 for a
    // build, 6 for an upgrade and 10 for a hero.
    switch (purchase) {
        case Purchase::Build:
            return (tutorial == 0 && (step == 1 || step == 3 || step == 5 || step == 7)) ||
                   (tutorial == 1 && step == 3);
        case Purchase::Upgrade:
            return tutorial == 1 && step == 6;
        case Purchase::HeroBuild:
            return tutorial == 1 && step == 10;
        case Purchase::StoneRemoval:
            return tutorial == 1 && step == 1;
        case Purchase::HeroLevelUp:
            return false;
    }
    return false;
}

}  // namespace

TowerConstructPop::TowerConstructPop(PlayScene* scene_) : scene(scene_) {
    for (int i = 0; i < StageSolver::kLineCount && i < kButtonCount; ++i) {
        offerKinds[i] = i * 5;  // the four lines' first kinds
        offerEnabled[i] = true;
    }
    // -1 marks a kind without a preview frame; build() overwrites the entries whose picture is
    // found.
    std::fill(std::begin(previewTiles), std::end(previewTiles), -1);
    for (int i = 0; i < kHeroSlotCount; ++i) {
        const float hero = appData(SaveData::kHeroEquipped, i);
        // An empty slot is stored as -1 and fails the test. The count is taken once, here, and
        // decides later whether the blinking empty text appears over a stone.
        if (hero >= 0.0f && hero < static_cast<float>(kHeroCount)) ++equippedHeroCount;
    }
    // Without a ring layer no nodes are created, which is why the later methods test their node
    // pointers before use.
    if (scene && scene->ringLayer) build();
    if (hostNode) hostNode->setVisible(false);
}

TowerConstructPop::~TowerConstructPop() {
    // The buttons call back into this object: they go with it.
    if (popRoot) {
        popRoot->removeFromParentAndCleanup(true);
        // Gives back the reference taken in build(), after the layer has left its parent.
        popRoot->release();
    }
    // These pictures are retained apart from the tree, since at a given moment most of them hang
    // on no button. Removing popRoot alone would therefore not free them.
    for (engine::Node*& icon : kindIcons) engine::safeRelease(icon);
    engine::safeRelease(stoneIcon);
    engine::safeRelease(levelUpIcon);
    engine::safeRelease(sellIcon);
    engine::safeRelease(checkMark);
}

StageSolver* TowerConstructPop::solver() const { return scene ? scene->stageSolver : nullptr; }

// ---- construction -------------------------------------------------------------------------------

void TowerConstructPop::build() {
    // Borrowed from the scene, so it is hidden and shown here but not released in the destructor.
    hostNode = scene->ringLayer;
    popRoot = engine::Layer::create();
    popRoot->retain();
    hostNode->addChild(popRoot);

    // Nodes with the same z are drawn in the order they are added, so the range ellipses lie under
    // the preview and the ring.
    rangeNow = frameSprite("game/range.webp");
    rangeNext = frameSprite("game/range.webp");
    for (engine::Sprite* range : {rangeNow, rangeNext}) {
        range->setVisible(false);
        popRoot->addChild(range);
    }

    // Kinds whose picture the cache lacks get no preview frame rather than another kind's.
    preview = CCTiledSprite::createWithSpriteFrameNames({});
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (engine::SpriteFrame* frame = frames->getSpriteFrameByName(g_towerImages[kind])) {
            // The tile number is the frame count before adding. If kind 3 has no picture,
            // previewTiles[3] stays -1 and kind 4 takes tile 3, so a kind must not be used as a
            // tile number directly.
            previewTiles[kind] = preview->getFrameCount();
            preview->addFrame(frame);
        }
    }
    preview->setVisible(false);
    popRoot->addChild(preview);

    // Makes a picture that setTowerConstInfo can hang on different buttons. The tag is how putIcon
    // and changeTowerConstState find it again on its button.
    auto makeIcon = [](const char* frame) {
        engine::Sprite* icon = frameSprite(frame);
        icon->setPosition(kButtonCentre);
        icon->setTag(kIconTag);
        const engine::Size& size = icon->getContentSize();
        // The empty sprite that stands in for a missing frame has no size, and dividing by it
        // would give an endless scale. Otherwise each axis is fitted by itself: a 132 x 66 frame
        // gets the scales 0.5 and 1.
        if (size.width > 0.0f && size.height > 0.0f) {
            icon->setScaleX(kIconSize / size.width);
            icon->setScaleY(kIconSize / size.height);
        }
        // Taking the picture off a button would otherwise destroy it; the destructor releases this
        // reference.
        icon->retain();
        return icon;
    };
    for (int kind = 0; kind < kKindCount; ++kind) {
        kindIcons[kind] = makeIcon(kind < 20 ? kKindIconFrames[kind] : g_towerImages[kind]);
    }
    stoneIcon = makeIcon("game/resource.webp");
    levelUpIcon = makeIcon("game/build_up.webp");

    infoPanel = frameSprite("game/buildinfo.webp");
    infoPanel->setVisible(false);
    popRoot->addChild(infoPanel);
    auto panelIcon = [this](const char* frame, engine::Vec2 at) {
        engine::Sprite* icon = frameSprite(frame);
        icon->setPosition(at);
        infoPanel->addChild(icon);
        return icon;
    };
    panelAttackIcon = panelIcon("game/infoattack.webp", engine::Vec2(46, 130));
    panelSpeedIcon = panelIcon("game/infospeed.webp", engine::Vec2(162, 130));
    panelGoldIcon = panelIcon("game/inforesource.webp", engine::Vec2(125, 55));
    // Shares its place with the gold icon, as the refund and time labels share theirs.
    // setTowerInfoBack must leave at most one of each pair visible.
    panelTimeIcon = panelIcon("game/infotime.webp", engine::Vec2(125, 55));
    auto panelLabel = [this](engine::Label* label, engine::Vec2 at) {
        label->setPosition(at);
        infoPanel->addChild(label);
        return label;
    };
    panelNameLabel = panelLabel(engine::Label::createWithSystemFont("TOWER", "", 24.0f, engine::Size(200, 30),
                                                                    engine::TextHAlignment::CENTER,
                                                                    engine::TextVAlignment::CENTER),
                                engine::Vec2(170, 196));
    panelAttackLabel = panelLabel(fontLabel("fonts/twfont.fnt", ""), engine::Vec2(98, 128));
    panelAttackLabel->setScale(0.606f);
    panelSpeedLabel = panelLabel(engine::Label::createWithSystemFont("", "", 20.0f), engine::Vec2(247, 128));
    // The box wraps long texts at 268 wide. The note covers the place of the attack and speed row,
    // so setTowerInfoBack shows either the note or that row.
    panelNoteLabel = panelLabel(engine::Label::createWithSystemFont("", "", 14.0f, engine::Size(268, 54)),
                                engine::Vec2(167, 120));
    panelNoteLabel->setColor(engine::Color3B::WHITE);
    panelDescLabel = panelLabel(engine::Label::createWithSystemFont("", "", 14.0f, engine::Size(268, 54)),
                                engine::Vec2(167, 69));
    panelDescLabel->setColor(engine::Color3B::WHITE);
    panelRefundLabel = panelLabel(fontLabel("fonts/twfont.fnt", ""), engine::Vec2(167, 55));
    panelRefundLabel->setScale(0.606f);
    panelTimeLabel = panelLabel(fontLabel("fonts/twfont.fnt", ""), engine::Vec2(167, 55));
    panelTimeLabel->setScale(0.606f);

    // The order of the frames matters, because ringTile is used as an index into them. For a
    // tower's upgrades that index is simply the number of offers, 0 to 2.
    ringImage = CCTiledSprite::createWithSpriteFrameName("game/build1.webp", "game/build2.webp", "game/build3.webp",
                                                         "game/build4.webp", "game/build5.webp", nullptr);
    ringImage->setTileIndex(0);
    popRoot->addChild(ringImage);
    const engine::Vec2 ringMiddle = middleOf(ringImage);

    for (int i = 0; i < kButtonCount; ++i) {
        CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName("game/towerselback.webp", nullptr, nullptr,
                                                                         this, &TowerConstructPop::OnClick_towerConstruct);
        // The tag is the button's index into offerKinds, offerEnabled and the other button arrays,
        // and OnClick_towerConstruct reads it back from the sender.
        button->setTag(i);
        button->setName("ring_" + std::to_string(i));
        button->setOpacity(0);
        button->setColor(engine::Color3B::BLACK);
        button->setPosition(ringMiddle + kFourButtons[i]);
        ringImage->addChild(button);
        offerButtons[i] = button;

        engine::Label* price = fontLabel("fonts/num1.fnt", "0");
        price->setTag(kPriceTag);
        price->setScaleX(0.8f);
        // The hammer is a child of the price, so passing the colour down lets one tint in
        // changeTowerConstState darken both.
        price->setCascadeColorEnabled(true);
        price->setPosition(engine::Vec2(65, 7));
        button->addChild(price, 100);
        priceLabels[i] = price;
        engine::Sprite* hammer = frameSprite("game/buildhammer.webp");
        // Anchored at its right edge and set at x = -1, the hammer ends just left of the digits.
        hammer->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        hammer->setPosition(engine::Vec2(-1.0f, price->getContentSize().height / 2.0f));
        price->addChild(hammer);
        hammers[i] = hammer;

        engine::Sprite* lock = frameSprite("common/slotskilllock.webp");
        lock->setPosition(middleOf(button));
        lock->setVisible(false);
        // Locks and used marks at 60 lie over the picture that putIcon adds at 50, and the price
        // at 100 stays on top of both.
        button->addChild(lock, 60);
        locks[i] = lock;
        engine::Sprite* used = frameSprite("game/notuse.webp");
        used->setPosition(middleOf(button));
        used->setVisible(false);
        engine::Sprite* usedText = frameSprite("game/text_used.webp");
        usedText->setPosition(engine::Vec2(40, 0));
        used->addChild(usedText);
        button->addChild(used, 60);
        usedMarks[i] = used;
    }

    sellButton = CCTouchSprite::createWithSpriteFrameName("game/towerselback.webp", nullptr, nullptr, this,
                                                          &TowerConstructPop::OnClick_towersell);
    // selectedButton holds either a button index or this tag, so its value must differ from the
    // indexes 0 to 3 and from kNoSelection.
    sellButton->setTag(kSellTag);
    sellButton->setName("ring_sell");
    sellButton->setOpacity(0);
    sellButton->setColor(engine::Color3B::BLACK);
    sellButton->setPosition(ringMiddle + kSellButton);
    ringImage->addChild(sellButton);
    engine::Sprite* sellPicture = frameSprite("game/buy.webp");
    sellPicture->setPosition(kButtonCentre);
    sellPicture->retain();
    sellIcon = sellPicture;
    sellButton->addChild(sellPicture);

    checkMark = frameSprite("game/check.webp");
    // Retained because moveOnto() takes it from one button to the next, and between two parents
    // nothing else holds it.
    checkMark->retain();
    checkMark->setVisible(false);
    ringImage->addChild(checkMark, 70);

    emptyText = frameSprite("game/text_empty.webp");
    emptyText->setPosition(ringMiddle);
    emptyText->setTag(kEmptyTextTag);
    emptyText->setVisible(false);
    ringImage->addChild(emptyText);
    // The blinking runs for good, half a second in and half a second out; setTowerConstInfo
    // decides by visibility alone whether it is seen.
    emptyText->runAction(
        engine::RepeatForever::create(engine::Sequence::create(engine::FadeIn::create(0.5f), engine::FadeOut::create(0.5f))));
}

// ---- opening and closing ------------------------------------------------------------------------

void TowerConstructPop::showTowerConst(TowerBackGroundInfo* base_, int mode_, bool scroll) {
    // The host must be visible and shown must be true before setTowerConstInfo() runs, or the tint
    // it asks for at its end returns at once. popRoot stays hidden until the request has passed
    // the checks.
    if (hostNode) hostNode->setVisible(true);
    if (popRoot) popRoot->setVisible(false);
    base = base_;
    mode = mode_;
    shown = true;
    // Without this reset, a button index left from the last opening would make the first tap buy
    // at once.
    selectedButton = kNoSelection;
    panelOnRight = true;
    if (checkMark) checkMark->setVisible(false);
    if (infoPanel) infoPanel->setVisible(false);
    StageSolver* rules = solver();
    if (!base || !rules || !rules->stageData) {
        // With nothing to offer this still runs, because it clears the previous base's buttons
        // before it returns.
        setTowerConstInfo();
        hideTowerConst();
        return;
    }
    const int size = rules->stageData->cellSize;
    const int half = size / 2;
    // Map position of the cell's centre: with cells of 80 and x = 3 this is 40 + 3 x 80 = 280. The
    // half is whole, so an odd size such as 75 gives 37.
    centre = engine::Vec2(static_cast<float>(half) + base->x * static_cast<float>(size),
                          static_cast<float>(half) + base->y * static_cast<float>(size));
    // The point where a tower stands, apart from the ring's centre. The preview, a new tower and
    // the gold effects use it.
    buildPos = engine::Vec2(centre.x, centre.y + kBuildOffsetY);
    // Needs base, mode and both positions. For mode 1 it also picks ringTile, which is applied
    // further down.
    setTowerConstInfo();

    const bool towerBase = base->kind == TowerBackGroundInfo::kTowerBase;
    const bool heroBase = base->kind == TowerBackGroundInfo::kHeroBase;
    // Mode 0 builds, mode 1 needs a tower on the base and mode 2 exists only on a hero base. Any
    // other pair closes the ring again.
    const bool fits = ((towerBase || heroBase) && mode == 0) || ((towerBase || heroBase) && mode == 1 && base->tower) ||
                      (heroBase && mode == 2);
    if (!fits) {
        hideTowerConst();
        return;
    }
    // Only modes 0 and 2 are settled here; for mode 1 the number of offers has already decided the
    // tile.
    if (mode == 0) ringTile = heroBase ? kTileHeroBuild : kTileBuild;
    if (mode == 2) ringTile = kTileStone;
    if (popRoot) {
        popRoot->setVisible(true);
        rangeNow->setVisible(false);
        rangeNext->setVisible(false);
        preview->setVisible(false);
        ringImage->setTileIndex(ringTile);
        ringImage->setPosition(centre);
        rangeNow->setPosition(centre);
        rangeNext->setPosition(centre);
        preview->setPosition(buildPos);
        if (mode == 1) {
            const Tower* tower = base->tower;
            // A hero's range is worked out from its record and level, while a line tower's own
            // data is read as it stands, with just its bonus added.
            if (heroBase) {
                showRange(rangeNow, getHeroShootRangeLv(recordOf(tower->kind), tower->heroLevel));
            } else if (tower->data) {
                showRange(rangeNow, tower->data->bullet.b_shootrange + tower->data->bullet.rangeBonus);
            }
        }
    }

    VLZoomScrollView* view = scene ? scene->mapView : nullptr;
    if (!scroll || !view) return;
    // A zoom of 0 or less counts as 1, since the window below is divided by it.
    const float zoom = view->getZoom() > 0.0f ? view->getZoom() : 1.0f;
    const engine::Vec2 inner = view->getInnerContainerPosition();
    // The free part of the screen in map units. With the map at x = -200 and zoom 2 it starts at
    // (10 + 200) / 2 = 105 and is 1260 / 2 = 630 wide.
    const engine::Rect visible((kMarginX - inner.x) / zoom, (kMarginY - inner.y) / zoom, kVisibleWidth / zoom,
                               kVisibleHeight / zoom);
    const engine::Rect ring(centre.x - kRingSize / 2.0f, centre.y - kRingSize / 2.0f, kRingSize, kRingSize);
    // The panel goes to the side with more room, judged before the map moves. A call without
    // scroll keeps it on the right.
    if (visible.getMidX() < ring.getMidX()) panelOnRight = false;
    float dx = 0.0f;
    float dy = 0.0f;
    // The shift brings the ring just inside the window: a ring starting at 50 with a window
    // starting at 105 gives 55. If the ring is too big for the window, the later test wins, and
    // the right or top edge is the one that fits.
    if (ring.getMinX() < visible.getMinX()) dx = visible.getMinX() - ring.getMinX();
    if (visible.getMaxX() < ring.getMaxX()) dx = visible.getMaxX() - ring.getMaxX();
    if (ring.getMinY() < visible.getMinY()) dy = visible.getMinY() - ring.getMinY();
    if (visible.getMaxY() < ring.getMaxY()) dy = visible.getMaxY() - ring.getMaxY();
    // The shift is in map units and the view moves in screen units, so at zoom 2 a shift of 55
    // moves the map by 110.
    if (dx != 0.0f || dy != 0.0f) view->moveInnerPosition(engine::Vec2(zoom * dx, zoom * dy));
}

void TowerConstructPop::hideTowerConst() {
    if (hostNode) hostNode->setVisible(false);
    shown = false;
    // From here on buy, sell and the panel return early until showTowerConst sets a base again.
    base = nullptr;
    if (StageSolver* rules = solver()) {
        rules->selectedTower = nullptr;
        rules->refreshTowerTargetInfo();
    }
}

// ---- the buttons ----------------------------------------------------------------------------------

int TowerConstructPop::heroOfSlot(int slot) const {
    // Gives a hero index from 0, or -1 for a slot that is empty or out of range; add
    // tower_kind_hero_1 to get the kind.
    const StageSolver* rules = solver();
    if (!rules || slot < 0 || slot >= kHeroSlotCount) return -1;
    const int hero = rules->heroSlot[slot];
    // The slots come from the save, which may be damaged or edited.
    return hero >= 0 && hero < kHeroCount ? hero : -1;
}

void TowerConstructPop::putIcon(int button, engine::Node* icon) {
    CCTouchSprite* target = offerButtons[button];
    if (!target) return;
    // The old picture leaves first, so a button carries one picture at most. Passing null for icon
    // just clears the button.
    if (engine::Node* old = target->getChildByTag(kIconTag)) old->removeFromParentAndCleanup(true);
    if (!icon) return;
    // A shared picture can still hang on another button, and a node may have only one parent.
    if (icon->getParent()) icon->removeFromParentAndCleanup(false);
    // Clears a dark tint kept from an earlier opening; changeTowerConstState sets the right one
    // again at the end.
    icon->setColor(engine::Color3B::WHITE);
    target->addChild(icon, 50);
}

void TowerConstructPop::showPrice(int button, float price) {
    if (!priceLabels[button]) return;
    // The fraction is cut for display, so 75.5 reads "75", while buy() takes the exact price.
    priceLabels[button]->setString(std::to_string(static_cast<int>(price)));
    priceLabels[button]->setVisible(true);
    hammers[button]->setVisible(true);
}

// Clears every button first and then fills in the offers for the base and mode, so nothing from an
// earlier opening can be tapped. It uses ringTile and the button state, but leaves the ring's tile
// and position to showTowerConst.
void TowerConstructPop::setTowerConstInfo() {
    std::fill(std::begin(offerKinds), std::end(offerKinds), -1);
    std::fill(std::begin(offerEnabled), std::end(offerEnabled), false);
    if (emptyText) emptyText->setVisible(false);
    for (int i = 0; i < kButtonCount; ++i) {
        putIcon(i, nullptr);
        if (!offerButtons[i]) continue;
        offerButtons[i]->setVisible(false);
        priceLabels[i]->setString("0");
        priceLabels[i]->setVisible(false);
        hammers[i]->setVisible(false);
        locks[i]->setVisible(false);
        usedMarks[i]->setVisible(false);
    }
    if (sellButton) sellButton->setVisible(false);
    StageSolver* rules = solver();
    if (!base || !rules) return;
    const engine::Vec2 ringMiddle = ringImage ? middleOf(ringImage) : engine::Vec2();
    // place shows a button, lock covers it and offer makes it buyable. A placed button without an
    // offer stays visible with offerEnabled false, and a tap on it closes the ring.
    auto place = [&](int i, engine::Vec2 offset) {
        if (!offerButtons[i]) return;
        offerButtons[i]->setPosition(ringMiddle + offset);
        offerButtons[i]->setVisible(true);
    };
    auto lock = [&](int i) {
        if (locks[i]) locks[i]->setVisible(true);
    };
    auto offer = [&](int i, engine::Node* icon, float price) {
        offerEnabled[i] = true;
        putIcon(i, icon);
        showPrice(i, price);
    };
    if (base->kind == TowerBackGroundInfo::kTowerBase && mode == 0) {
        for (int line = 0; line < StageSolver::kLineCount && line < kButtonCount; ++line) {
            const int kind = rules->lineFirstKind[line];
            offerKinds[line] = kind;
            place(line, kFourButtons[line]);
            // A cap of 0 means the line has not even its first tier, so its button is shown locked
            // and without a price.
            if (rules->lineTierCap[line] < 1) {
                lock(line);
                continue;
            }
            const TowerData* record = recordOf(kind);
            // A kind without a record shows 0 here, but priceOf() gives -1 for it and buy()
            // refuses.
            offer(line, kind >= 0 && kind < kKindCount ? kindIcons[kind] : nullptr, record ? record->getConstCost() : 0.0f);
        }
    } else if (base->kind == TowerBackGroundInfo::kTowerBase && mode == 1) {
        ringTile = kTileSellOnly;
        if (base->tower && base->tower->data) {
            const TowerData* data = base->tower->data;
            const int line = data->t_kind;
            // A hero on a tower base has no line and no cap to upgrade under.
            const int cap = (line >= 0 && line < StageSolver::kLineCount) ? rules->lineTierCap[line] : 0;
            int slot = 0;
            for (int next : {data->upgradeKind1, data->upgradeKind2}) {
                // A negative kind means there is no such upgrade. It takes no place, so a single
                // second upgrade moves up to button 0.
                if (next < 0) continue;
                offerKinds[slot] = next;
                // The remainder is the tier within the line: kind 8 is tier 3 and needs a cap of
                // at least 4. A cap of 3 shows it locked.
                if (cap > next % 5) {
                    const TowerData* record = recordOf(next);
                    offer(slot, next < kKindCount ? kindIcons[next] : nullptr, record ? record->getConstCost() : 0.0f);
                } else {
                    lock(slot);
                }
                ++slot;
            }
            // Placed only once the count is known: a lone upgrade sits above the ring, two of them
            // take the upper corners.
            for (int i = 0; i < slot; ++i) place(i, slot == 1 ? kOneButton : kThreeButtons[i]);
            ringTile = slot;
            if (sellButton) sellButton->setVisible(true);
        }
    } else if (base->kind == TowerBackGroundInfo::kHeroBase && mode == 0) {
        for (int i = 0; i < kHeroSlotCount; ++i) {
            place(i, kThreeButtons[i]);
            const int hero = heroOfSlot(i);
            if (hero < 0) {
                lock(i);
                continue;
            }
            const int kind = tower_kind_hero_1 + hero;
            offerKinds[i] = kind;
            const TowerData* record = recordOf(kind);
            const int built = rules->heroBuiltCount[i];
            if (record && built < 1) {
                // With nothing built yet the factor is 1 + 3 x 0 = 1 and the price is the plain
                // cost without its fraction. priceOf() holds the same formula, and the two must
                // change together.
                offer(i, kindIcons[kind], std::trunc(record->getConstCost() * (1.0f + 3.0f * built)));
            } else if (built >= 1) {
                // A hero already on the map keeps its picture under the used mark, but
                // offerEnabled stays false until sell() lowers the count again.
                putIcon(i, kindIcons[kind]);
                if (usedMarks[i]) usedMarks[i]->setVisible(true);
            } else {
                lock(i);
            }
        }
    } else if (base->kind == TowerBackGroundInfo::kHeroBase && mode == 1) {
        ringTile = kTileSellOnly;
        if (base->tower) {
            const int level = base->tower->heroLevel;
            const TowerHeroLvUpData* levels = heroLevelRecord(base->tower->kind);
            // The level-up ends at the last hero level; a hero without its table has none.
            if (level <= 4 && levels) {
                place(0, kOneButton);
                offer(0, levelUpIcon, levels->getCost(level + 1));
                ringTile = 1;
            }
            if (sellButton) sellButton->setVisible(true);
        }
    } else if (base->kind == TowerBackGroundInfo::kHeroBase && mode == 2) {
        place(0, kOneButton);
        offer(0, stoneIcon, base->getBlockCost());
        if (emptyText && equippedHeroCount == 0) emptyText->setVisible(true);
    }
    // Must come last, since putIcon() has just reset the pictures to white.
    changeTowerConstState();
}

// The price that the tint and buy() go by; -1 means that nothing can be bought there. It does not
// look at offerEnabled, so the callers test that first.
float TowerConstructPop::priceOf(int button) const {
    const StageSolver* rules = solver();
    if (!base || !rules || button < 0 || button >= kButtonCount) return -1.0f;
    if (base->kind == TowerBackGroundInfo::kTowerBase && (mode == 0 || mode == 1)) {
        const TowerData* record = recordOf(offerKinds[button]);
        return record ? record->getConstCost() : -1.0f;
    }
    if (base->kind != TowerBackGroundInfo::kHeroBase) return -1.0f;
    if (mode == 0) {
        // There are more buttons than hero slots, and heroBuiltCount has entries only for the
        // slots.
        if (button >= kHeroSlotCount) return -1.0f;
        const TowerData* record = recordOf(offerKinds[button]);
        if (!record) return -1.0f;
        // The cost grows with the copies built from the slot: 100 becomes 400 at a count of 1. The
        // offers stop at one copy, so the plain cost is what gets charged.
        return std::trunc(record->getConstCost() * (1.0f + 3.0f * static_cast<float>(rules->heroBuiltCount[button])));
    }
    if (button != 0) return -1.0f;
    if (mode == 1) {
        const TowerHeroLvUpData* levels = base->tower ? heroLevelRecord(base->tower->kind) : nullptr;
        return levels ? levels->getCost(base->tower->heroLevel + 1) : -1.0f;
    }
    if (mode == 2) return base->getBlockCost();
    return -1.0f;
}

void TowerConstructPop::changeTowerConstState() {
    // Does nothing while the ring is closed, so it can be called at any change of gold.
    if (!shown || (hostNode && !hostNode->isVisible())) return;
    const StageSolver* rules = solver();
    if (!rules || !rules->stageData) return;
    // The tint reads the whole gold; the purchase compares with the exact amount.
    const float gold = std::trunc(rules->stageData->getResource());
    for (int i = 0; i < kButtonCount; ++i) {
        CCTouchSprite* button = offerButtons[i];
        if (!button || !button->isVisible() || !offerEnabled[i]) continue;
        const float price = priceOf(i);
        // Because of the whole-number gold, 99.9 gold against a price of 99.5 tints the button
        // dark, yet buy() compares 99.9 with 99.5 and accepts.
        const engine::Color3B colour = price <= gold ? engine::Color3B::WHITE : kShortColour;
        if (engine::Node* icon = button->getChildByTag(kIconTag)) icon->setColor(colour);
        if (engine::Node* label = button->getChildByTag(kPriceTag)) label->setColor(colour);
    }
}

// ---- taps ---------------------------------------------------------------------------------------

bool TowerConstructPop::OnClick_towerConstruct(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id,
                                               int tag, bool inside) {
    (void)touch;
    (void)tag;
    if (!scene) return false;
    // An event that this helper answers ends here; selecting and buying happen only when it gives
    // no answer.
    if (const auto answer = play_scene::answerBeforeRelease(scene, id, inside)) return *answer;
    const engine::Node* node = dynamic_cast<engine::Node*>(sender);
    const int button = node ? node->getTag() : tag;
    if (button < 0 || button >= kButtonCount) return true;
    // A locked or already used place closes the ring instead of being selected.
    if (!offerEnabled[button]) {
        hideTowerConst();
        return true;
    }
    if (mode == 2 && selectedButton != kNoSelection && selectedButton != button) return true;
    // Buying takes two taps on the same button: tapping 1, then 2, then 2 again buys offer 2 and
    // nothing else.
    if (button != selectedButton) {
        selectButton(button);
        return true;
    }
    buy(button);
    return true;
}

bool TowerConstructPop::OnClick_towersell(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                          bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (!scene) return false;
    if (const auto answer = play_scene::answerBeforeRelease(scene, id, inside)) return *answer;
    playSound("TOWER_SELL");
    // The same two taps as for an offer. The range of a previously selected upgrade is hidden,
    // since selectButton() returns early for the sell button and would leave it on the map.
    if (selectedButton != kSellTag) {
        if (rangeNext) rangeNext->setVisible(false);
        selectButton(kSellTag);
        return true;
    }
    sell();
    return true;
}

void TowerConstructPop::showRange(engine::Sprite* ellipse, float width) {
    if (!ellipse) return;
    const engine::Size& size = ellipse->getContentSize();
    if (size.width > 0.0f && size.height > 0.0f) {
        // Scales the picture to the wanted width: a range of 300 on a 200 x 200 frame gives 1.5
        // across and 0.65 x 300 / 200 = 0.975 upward.
        ellipse->setScaleX(width / size.width);
        ellipse->setScaleY(kRangeHeightShare * width / size.height);
    }
    ellipse->setPosition(centre);
    ellipse->setVisible(true);
}

// Marks the button, fills the panel and draws the preview and ranges for it. selectedButton is set
// first because setTowerInfoBack() reads it.
void TowerConstructPop::selectButton(int button) {
    selectedButton = button;
    // The sell tag is not an index, so it must be sorted out before offerButtons is read.
    engine::Node* target = button == kSellTag ? static_cast<engine::Node*>(sellButton)
                                              : static_cast<engine::Node*>(offerButtons[button]);
    if (target && checkMark) {
        moveOnto(checkMark, target, middleOf(target), 70);
        checkMark->setVisible(true);
    }
    setTowerInfoBack();
    if (infoPanel && ringImage) {
        const engine::Vec2 ring = ringImage->getPosition();
        infoPanel->setPosition(engine::Vec2(ring.x + (panelOnRight ? kPanelOffsetX : -kPanelOffsetX), ring.y));
        infoPanel->setVisible(true);
    }
    // The sell button has its own sound, played on every release.
    if (button == kSellTag || !base) return;
    playSound("TOWER_SELECT_UPGRADE_BTN_TAB");

    const bool heroBase = base->kind == TowerBackGroundInfo::kHeroBase;
    const int kind = offerKinds[button];
    if (mode == 0) {
        // Both tests are needed: the kind must lie inside the table, and its picture must have
        // been found when the tiles were built.
        if (preview && kind >= 0 && kind < kKindCount && previewTiles[kind] >= 0) {
            preview->setTileIndex(previewTiles[kind]);
            preview->setPosition(buildPos);
            preview->setVisible(true);
        }
        const TowerData* record = recordOf(kind);
        // A hero that is not built yet is shown with its level 0 range.
        showRange(rangeNow, heroBase ? getHeroShootRangeLv(record, 0) : getBasicShootRangeLv(record));
    } else if (mode == 1 && base->tower) {
        const Tower* tower = base->tower;
        if (heroBase) {
            const TowerData* record = recordOf(tower->kind);
            showRange(rangeNow, getHeroShootRangeLv(record, tower->heroLevel));
            // At the last level the next one is clamped inside, so both ellipses come out the same
            // size.
            showRange(rangeNext, getHeroShootRangeLv(record, tower->heroLevel + 1));
        } else {
            // The standing tower's bonus is added to both ranges, so the difference between the
            // ellipses is that of the two kinds alone.
            const float bonus = tower->data ? tower->data->bullet.rangeBonus : 0.0f;
            showRange(rangeNow, getBasicShootRangeLv(recordOf(tower->kind)) + bonus);
            showRange(rangeNext, getBasicShootRangeLv(recordOf(kind)) + bonus);
        }
    }
}

// Checks the gold, takes it, carries out the deal for the base and mode, then closes the ring and
// moves the tutorial on.
void TowerConstructPop::buy(int button) {
    StageSolver* rules = solver();
    if (!rules || !rules->stageData || !base) return;
    const float price = priceOf(button);
    const float gold = rules->stageData->getResource();
    // The negative price stands for an offer that cannot be bought. Written as "not at least", the
    // comparison also refuses when the gold is NaN.
    if (price < 0.0f || !(gold >= price)) {
        playSound("TOWER_SELECT_NOMONEY");
        return;
    }
    // Only the effect on the map is given whole gold; the next line takes the exact price from the
    // stock.
    if (scene) scene->resourceReduce(buildPos, static_cast<int>(price));
    rules->stageData->setResource(gold - price);

    TowerBackGroundInfo* where = base;
    const int kind = offerKinds[button];
    const bool heroBase = where->kind == TowerBackGroundInfo::kHeroBase;
    Purchase purchase = Purchase::Build;
    if (!heroBase && mode == 0) {
        rules->addTower(kind, buildPos.x, buildPos.y, where);
    } else if (!heroBase && mode == 1) {
        purchase = Purchase::Upgrade;
        Tower* old = where->tower;
        if (old) {
            // Position and base are copied out before removeTower(), and the old tower is not
            // touched after it.
            const engine::Vec2 at = old->imagePos;
            TowerBackGroundInfo* slot = old->base;
            rules->removeTower(old);
            rules->addTower(kind, at.x, at.y, slot);
        }
    } else if (mode == 0) {
        purchase = Purchase::HeroBuild;
        rules->addTower(kind, buildPos.x, buildPos.y, where);
        // On a hero base the button index is also the slot index. A button beyond the slots cannot
        // get here, because priceOf() gave -1 for it.
        ++rules->heroBuiltCount[button];
        const int hero = kind - tower_kind_hero_1;
        SaveData* save = saveData();
        // A trial is a count of copies: 2 becomes 1 and the hero stays, 1 becomes 0 and the hero
        // leaves the saved slots. A hero without trial copies skips this.
        if (save && save->getAppData(SaveData::kHeroTrial, hero) > 0.0f) {
            const float left = save->getAppData(SaveData::kHeroTrial, hero) - 1.0f;
            save->setAppData(SaveData::kHeroTrial, hero, left);
            // The last trial copy takes the hero off the slots, unless the player owns it.
            if (left <= 0.0f && !(save->getAppData(SaveData::kHeroOwned, hero) > 0.0f)) {
                for (int i = 0; i < kHeroSlotCount; ++i) {
                    if (save->getAppData(SaveData::kHeroEquipped, i) == static_cast<float>(hero)) {
                        // Only the saved slot is emptied here. sell() looks at the solver's own
                        // heroSlot to find where the hero came from.
                        save->setAppData(SaveData::kHeroEquipped, i, -1.0f);
                    }
                }
            }
        }
    } else if (mode == 1) {
        purchase = Purchase::HeroLevelUp;
        if (Tower* tower = where->tower) {
            // The level must go up before setHeroTowerLvData(), which is given no level as an
            // argument.
            tower->heroLevel += 1;
            tower->setHeroTowerLvData();
        }
        if (scene) scene->refreshUI();
    } else {
        purchase = Purchase::StoneRemoval;
        if (scene) {
            // Hands the base over to the scene, which is asked for the removal; no tower is added
            // in this mode.
            scene->setHeroTowerBuildLockRemoving(where, true);
            scene->refreshUI();
        }
    }
    // The ring is closed before the tutorial is told, so checkTutorMode() starts with the purchase
    // done and no base selected.
    hideTowerConst();
    playSound("TOWER_BUILD_BASEBUILD_UPGRADE_START");
    if (scene && scene->tutorRunning && purchaseAdvancesTutorial(purchase, scene->tutorMode, scene->tutorStep)) {
        scene->checkTutorMode();
    }
}

void TowerConstructPop::sell() {
    StageSolver* rules = solver();
    if (!rules || !rules->stageData || !base || !base->tower) return;
    Tower* tower = base->tower;
    int statistic = kStatisticTowerSold;
    // Lines are 0 to 3, so a t_kind of 4 is a hero. It has its own statistic and gives its slot
    // back.
    if (tower->data && tower->data->t_kind == 4) {
        statistic = kStatisticHeroSold;
        // The slot this hero was built from gets it back; a count never goes below 0.
        for (int i = 0; i < kHeroSlotCount; ++i) {
            // An empty slot gives -1 and so the kind just below the first hero, which matches no
            // hero. With the count back at 0 the slot offers its hero again.
            if (heroOfSlot(i) + tower_kind_hero_1 == tower->kind && rules->heroBuiltCount[i] > 0) {
                --rules->heroBuiltCount[i];
                break;
            }
        }
    }
    rules->checkGameInfoStageData(statistic, 1, true);
    if (scene) scene->sendSingleAchievement(kAchievementSales);
    // Read before removeTower(), as the tower must not be used after it. The effect shows the
    // whole part, while the stock receives the exact refund.
    const float refund = tower->data ? tower->data->getSelCost() : 0.0f;
    if (scene) scene->resourceAdd(buildPos, static_cast<int>(refund));
    rules->stageData->setResource(rules->stageData->getResource() + refund);
    rules->removeTower(tower);
    hideTowerConst();
}

// ---- the information panel ----------------------------------------------------------------------

const char* TowerConstructPop::speedWordKey(float reload) {
    // The limits are strict, so a reload of exactly 3.0 is still "speed_normal" and 1.0 is
    // "speed_veryfast". Longer reloads must be tested first.
    if (reload > 4.1f) return "speed_veryslow";
    if (reload > 3.0f) return "speed_slow";
    if (reload > 2.0f) return "speed_normal";
    if (reload > 1.0f) return "speed_fast";
    return "speed_veryfast";
}

float TowerConstructPop::getBasicShootRangeLv(const TowerData* data) {
    if (!data) return 0.0f;
    int level = 0;
    const TowerBasicLvUpData* line = familyRecord(data->t_kind, &level);
    if (!line) return 0.0f;
    return data->bullet.b_shootrange * (1.0f + line->lv_up_range[level]);
}

float TowerConstructPop::getHeroShootRangeLv(const TowerData* data, int level) {
    if (!data) return 0.0f;
    const TowerHeroLvUpData* levels = heroLevelRecord(data->kind);
    if (!levels) return 0.0f;
    // The clamp lets callers ask for "level + 1" of a hero at its last level and get the last
    // entry.
    const int at = std::clamp(level, 0, TowerHeroLvUpData::kLevelCount - 1);
    return data->bullet.b_shootrange * (1.0f + levels->lv_up_range[at]);
}

// Fills the panel for the selected button. It first shows the attack and speed row with all icons
// and hides the texts below, then each case hides what it does not use.
void TowerConstructPop::setTowerInfoBack() {
    if (selectedButton == kNoSelection || !infoPanel || !base) return;
    for (engine::Node* node : {static_cast<engine::Node*>(panelAttackLabel), static_cast<engine::Node*>(panelSpeedLabel),
                               panelAttackIcon, panelSpeedIcon, panelGoldIcon, panelTimeIcon}) {
        node->setVisible(true);
    }
    for (engine::Node* node : {panelDescLabel, panelNoteLabel, panelRefundLabel, panelTimeLabel}) node->setVisible(false);
    auto hide = [](std::initializer_list<engine::Node*> nodes) {
        for (engine::Node* node : nodes) node->setVisible(false);
    };

    if (selectedButton == kSellTag) {
        panelNameLabel->setString(text("tower_sell_title"));
        panelNoteLabel->setString(text("tower_sell_desc"));
        // The same value that sell() pays out, shown without its fraction.
        const float refund = base->tower && base->tower->data ? base->tower->data->getSelCost() : 0.0f;
        char value[24];
        std::snprintf(value, sizeof value, "+%d", static_cast<int>(refund));
        panelRefundLabel->setString(value);
        panelNoteLabel->setVisible(true);
        panelRefundLabel->setVisible(true);
        // The gold icon stays visible beside the refund; just its partner, the time icon, goes.
        hide({panelAttackLabel, panelSpeedLabel, panelAttackIcon, panelSpeedIcon, panelTimeIcon});
        return;
    }
    const bool heroBase = base->kind == TowerBackGroundInfo::kHeroBase;
    if (heroBase && mode == 2) {
        panelNameLabel->setString(text("heroblock_title"));
        panelNoteLabel->setString(text("heroblock_desc"));
        const StageSolver* rules = solver();
        char value[32];
        std::snprintf(value, sizeof value, "%.2f", rules ? rules->heroStoneRemoveTime : 0.0f);
        panelTimeLabel->setString(value);
        panelNoteLabel->setVisible(true);
        panelTimeLabel->setVisible(true);
        // Here it is the other way round: the time icon stays and the gold icon goes.
        hide({panelAttackLabel, panelSpeedLabel, panelAttackIcon, panelSpeedIcon, panelGoldIcon});
        return;
    }

    float attack = 0.0f;
    float spread = 0.0f;
    float reload = 0.0f;
    // The sell tag has already returned above, so the selection is a valid index here. For a
    // hero's level-up the entry is -1, and the tower's own kind replaces it below.
    int kind = offerKinds[selectedButton];
    if (heroBase && mode == 1 && base->tower) {
        const Tower* tower = base->tower;
        kind = tower->kind;
        // Levels count from 0 and the panel describes the next one: a hero at level 0 reads table
        // entry 1 and is titled "Lv.2".
        const int next = std::clamp(tower->heroLevel + 1, 0, TowerHeroLvUpData::kLevelCount - 1);
        char name[64];
        std::snprintf(name, sizeof name, "%s Lv.%d", kindText("tower_basic_name_%d", kind).c_str(), tower->heroLevel + 2);
        panelNameLabel->setString(name);
        if (const TowerData* record = recordOf(kind)) {
            const TowerHeroLvUpData* levels = heroLevelRecord(kind);
            const float attackRate = levels ? levels->lv_up_attack[next] : 0.0f;
            const float speedRate = levels ? levels->lv_up_speed[next] : 0.0f;
            attack = record->bullet.b_damage * (1.0f + attackRate);
            spread = record->bullet.b_damagerange;
            // The rate shortens the reload: 2.0 with a rate of 0.25 gives 1.5.
            reload = record->bullet.b_reloadtime - record->bullet.b_reloadtime * speedRate;
        }
    } else {
        panelNameLabel->setString(kindText("tower_basic_name_%d", kind));
        if (const TowerData* record = recordOf(kind)) {
            attack = record->bullet.b_damage;
            spread = record->bullet.b_damagerange;
            reload = record->bullet.b_reloadtime;
            // A hero to be built shows its record's plain values; a line tower includes the saved
            // research, as its range does.
            if (!heroBase) {
                int level = 0;
                // Without the family's research line the panel shows the kind's plain values.
                if (const TowerBasicLvUpData* line = familyRecord(record->t_kind, &level)) {
                    attack = record->bullet.b_damage * (1.0f + line->lv_up_attack[level]);
                    reload = record->bullet.b_reloadtime - record->bullet.b_reloadtime * line->lv_up_speed[level];
                }
                if (mode == 1 && base->tower && base->tower->data) {
                    // An upgrade's figures include the bonuses the standing tower has now, on top
                    // of the values of the new kind.
                    attack += base->tower->data->bullet.attackBonus;
                    reload -= base->tower->data->bullet.reloadReduction;
                }
            }
        }
    }
    char value[48];
    // Shown as lowest and highest damage, where the spread comes on top: 40 and 15 give "40~55".
    // Each part is cut by itself, so 40.6 and 15.6 also give "40~55" and not 56.
    std::snprintf(value, sizeof value, "%d~%d", static_cast<int>(attack),
                  static_cast<int>(spread) + static_cast<int>(attack));
    panelAttackLabel->setString(value);
    // Chosen from the reload after research and bonuses, so an upgrade can move to a faster word
    // than its plain record has.
    panelSpeedLabel->setString(text(speedWordKey(reload)));
    panelDescLabel->setString(kindText("tower_basic_desc_%d", kind));
    panelDescLabel->setVisible(true);
    // Neither a refund nor a waiting time belongs to a tower offer, so both icons of that row go.
    hide({panelGoldIcon, panelTimeIcon});
}
