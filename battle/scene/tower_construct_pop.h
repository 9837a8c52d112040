#pragma once
// TowerConstructPop: the ring pop-up of the battle screen on a tower base: build (mode 0),
// upgrade or sell (mode 1), or clear a hero base's stone (mode 2). Its offer (build position,
// four kinds, four enabled flags) stays readable after it is hidden; auto-play reads it.

#include "platform/engine/ref.h"
#include "platform/engine/types.h"

class PlayScene;
class TowerBackGroundInfo;

class TowerConstructPop : public engine::Ref {
public:
    static constexpr int kButtonCount = 4;

    explicit TowerConstructPop(PlayScene* scene);
    ~TowerConstructPop() override;

    virtual void showTowerConst(TowerBackGroundInfo* base, int mode, bool scroll);
    virtual void hideTowerConst();
    // While shown: each offered button white when the battle gold covers its price, else grey.
    virtual void changeTowerConstState();

    PlayScene* scene = nullptr;  // not owned
    TowerBackGroundInfo* base = nullptr;
    int mode = 0;
    bool shown = false;
    engine::Vec2 buildPos;
    int offerKinds[kButtonCount] = {-1, -1, -1, -1};
    bool offerEnabled[kButtonCount] = {};
};
