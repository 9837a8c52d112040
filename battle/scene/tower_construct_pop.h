#pragma once
// TowerConstructPop: the ring pop-up of the battle screen on a base: build a basic tower on a
// tower base or an equipped hero on a hero base (mode 0), upgrade, level up or sell the
// standing tower (mode 1), or pay to clear a hero base's stone (mode 2). Every purchase takes
// two taps on the same button: the first selects it (check mark, information panel, range
// preview), the second pays and acts.
//
// The ring's nodes are made once, on the screen's ring layer, which is visible exactly while
// the ring is open. Its offer (build position, four kinds, four enabled flags) stays readable
// after it is closed; auto-play opens and closes it invisibly to read that.

#include <string>

#include "kit/cc_touch_sprite.h"
#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class CCTiledSprite;
class PlayScene;
class StageSolver;
class TowerBackGroundInfo;
class TowerData;

namespace engine {
class Label;
class Node;
class Sprite;
class Touch;
}  // namespace engine

class TowerConstructPop : public engine::Ref {
public:
    static constexpr int kButtonCount = 4;
    static constexpr int kKindCount = 29;
    static constexpr int kHeroSlotCount = 3;
    static constexpr int kHeroCount = 9;
    // From the base cell's centre down to where a tower built on it stands.
    static constexpr float kBuildOffsetY = 31.0f;
    static constexpr int kSellTag = 29;
    static constexpr int kNoSelection = -1;
    static constexpr int kIconTag = 102;
    static constexpr int kPriceTag = 303;
    static constexpr int kEmptyTextTag = 5070;
    // The information panel's distance from the ring's centre, to one side.
    static constexpr float kPanelOffsetX = 315.0f;
    // The square the open ring covers on the map, kept inside the visible margins.
    static constexpr float kRingSize = 280.0f;
    // Ring tiles: the button layouts drawn under the buttons.
    static constexpr int kTileSellOnly = 0;
    static constexpr int kTileHeroBuild = 2;
    static constexpr int kTileBuild = 3;
    static constexpr int kTileStone = 4;

    explicit TowerConstructPop(PlayScene* scene);
    ~TowerConstructPop() override;

    // Opens on a base in a mode and fills the buttons; with `scroll` the map is panned so the
    // whole ring is on screen. A mode that does not fit the base (mode 1 without a tower,
    // mode 2 on a tower base, any other mode) closes it again.
    virtual void showTowerConst(TowerBackGroundInfo* base, int mode, bool scroll);
    // Closes it, leaving the offer as it is, and clears the battle's selected tower.
    virtual void hideTowerConst();
    // While open: each shown, enabled button white when the whole battle gold covers its
    // price, else grey.
    virtual void changeTowerConstState();

    // Click callbacks of the four offer buttons (tags 0-3) and of the sell button (tag 29).
    bool OnClick_towerConstruct(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                bool inside);
    bool OnClick_towersell(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);

    // The range a basic kind has at its family's saved research level, and a hero kind at a
    // hero level; 0 without the level-up record.
    static float getBasicShootRangeLv(const TowerData* data);
    static float getHeroShootRangeLv(const TowerData* data, int level);
    // The text key of the speed word for a reload time.
    static const char* speedWordKey(float reload);

    // The price of offer button i as the ring shows it (whole gold), or -1 when it offers
    // nothing to buy.
    float priceOf(int button) const;
    // The hero index of hero slot i, or -1 when the slot is empty (or names no hero).
    int heroOfSlot(int slot) const;

    PlayScene* scene = nullptr;  // not owned
    TowerBackGroundInfo* base = nullptr;
    int mode = 0;
    bool shown = false;
    engine::Vec2 centre;    // the base cell's centre: the ring and the range ellipses
    engine::Vec2 buildPos;  // where a tower built here stands
    int offerKinds[kButtonCount] = {-1, -1, -1, -1};
    bool offerEnabled[kButtonCount] = {};
    int selectedButton = kNoSelection;
    bool panelOnRight = true;
    int ringTile = 0;
    int equippedHeroCount = 0;  // equipped hero slots, counted once when the ring is made

    // --- nodes, made once ------------------------------------------------------------------------
    engine::Node* hostNode = nullptr;  // the screen's ring layer
    engine::Node* popRoot = nullptr;
    CCTiledSprite* ringImage = nullptr;
    CCTiledSprite* preview = nullptr;
    engine::Sprite* rangeNow = nullptr;
    engine::Sprite* rangeNext = nullptr;
    CCTouchSprite* offerButtons[kButtonCount] = {};
    CCTouchSprite* sellButton = nullptr;
    engine::Node* hammers[kButtonCount] = {};
    engine::Label* priceLabels[kButtonCount] = {};
    engine::Node* locks[kButtonCount] = {};
    engine::Node* usedMarks[kButtonCount] = {};
    engine::Node* checkMark = nullptr;
    engine::Node* emptyText = nullptr;
    engine::Node* infoPanel = nullptr;
    engine::Node* panelAttackIcon = nullptr;
    engine::Node* panelSpeedIcon = nullptr;
    engine::Node* panelGoldIcon = nullptr;
    engine::Node* panelTimeIcon = nullptr;
    engine::Label* panelNameLabel = nullptr;
    engine::Label* panelAttackLabel = nullptr;
    engine::Label* panelSpeedLabel = nullptr;
    engine::Label* panelDescLabel = nullptr;
    engine::Label* panelNoteLabel = nullptr;
    engine::Label* panelRefundLabel = nullptr;
    engine::Label* panelTimeLabel = nullptr;

private:
    StageSolver* solver() const;
    void build();
    void setTowerConstInfo();
    void setTowerInfoBack();
    // The button's icon (child tag 102) replaced by `icon`, or removed for null.
    void putIcon(int button, engine::Node* icon);
    void showPrice(int button, float price);
    void showRange(engine::Sprite* ellipse, float width);
    void selectButton(int button);
    void buy(int button);
    void sell();

    engine::Node* kindIcons[kKindCount] = {};  // retained; moved onto whichever button offers the kind
    int previewTiles[kKindCount] = {};         // the preview's frame per kind, -1 without one
    engine::Node* stoneIcon = nullptr;         // retained
    engine::Node* levelUpIcon = nullptr;       // retained
    engine::Node* sellIcon = nullptr;          // retained
};
