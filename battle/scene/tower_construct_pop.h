#pragma once
// TowerConstructPop: the ring pop-up of the battle screen on a tower base: build (mode 0),
// upgrade or sell (mode 1), or clear a hero base's stone (mode 2). Its offer (build position,
// four kinds, four enabled flags) stays readable after it is hidden; auto-play reads it.

#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class PlayScene;
class StageSolver;
class TowerBackGroundInfo;

class TowerConstructPop : public engine::Ref {
public:
    static constexpr int kButtonCount = 4;
    // From the base cell's centre down to where a tower built on it stands.
    static constexpr float kBuildOffsetY = 31.0f;

    explicit TowerConstructPop(PlayScene* scene);
    ~TowerConstructPop() override;

    // Opens on a base and fills the offer: in mode 0 on a tower base the four lines' first
    // kinds, each enabled while its line's tier cap is at least 1; in mode 1 the standing
    // tower's next kinds, each enabled while its line's cap lies above the kind's tier. A mode
    // that does not fit the base (an upgrade without a tower) closes it again.
    virtual void showTowerConst(TowerBackGroundInfo* base, int mode, bool scroll);
    // Closes it, leaving the offer as it is, and clears the battle's selected tower.
    virtual void hideTowerConst();
    // While shown: each offered button white when the battle gold covers its price, else grey.
    virtual void changeTowerConstState();

    PlayScene* scene = nullptr;  // not owned
    TowerBackGroundInfo* base = nullptr;
    int mode = 0;
    bool shown = false;
    engine::Vec2 centre;    // the base cell's centre
    engine::Vec2 buildPos;  // where a tower built here stands
    int offerKinds[kButtonCount] = {-1, -1, -1, -1};
    bool offerEnabled[kButtonCount] = {};

private:
    StageSolver* solver() const;
    void setTowerConstInfo();
};
