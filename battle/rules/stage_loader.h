#pragma once
// Loading a battle's stage, its map and its decorations from the packed files, and telling the
// battle screen what to show. The battle rules call these for the stage being played.

#include <string>

#include "battle/rules/stage_data.h"

// What the loaders tell the battle screen; the battle screen implements it.
class StageLoadView {
public:
    virtual ~StageLoadView() = default;
    virtual void load_backImg(int background) = 0;
    // One tower or hero base at cell (x, y); the first argument has no effect.
    virtual void addTowerSprite(int ignored, int x, int y, TowerBackGroundInfo* base) = 0;
    virtual void addObjectImg(const std::string& name, int start, int count, float secframe, float delaytime,
                              float x, float y, bool over) = 0;
    virtual void refreshUI() = 0;
};

// The battle mode of the battle screen: 0 stage, 1 endless, 2 challenge.
constexpr int kStageEntriesBeforeEndless = 25;

// Entry of "raw/stage_all.dat" (and decoration stage - 1) of a stage index in a battle mode:
// the endless maps follow the 25 stages.
int stageEntryIndex(int stage, int gamemode);
// Tower bases the challenge takes away: `removeTowerBackCnt` for mission 2 of the challenge
// mode, else 0.
int stageRemoveTowerCount(int gamemode, int challengeMission, int removeTowerBackCnt);

// Parses stage entry `entryIndex` (dropping `removeCount` tower bases at random) and copies it,
// with its map, into `target`. False when "raw/stage_all.dat" cannot be read, or when the
// entry or its map is missing or damaged; then nothing of `target` has changed. A null view
// shows nothing.
bool loadStageData(StageData& target, int entryIndex, int removeCount, StageLoadView* view);
// Copies a parsed stage into the battle's record: its map (by number) first, then fresh bases
// that the view is told about, then a refresh. False when the map cannot be loaded; `target`
// then has its stage part reset and no bases.
bool setStageData(StageData& target, const StageData& source, bool noBackground, StageLoadView* view);
// Parses map entry mapNumber - 1 of "raw/map_all.dat" into `target`. False, `target`
// unchanged, when the file cannot be read or the entry is missing or damaged.
bool loadMapData(StageData& target, int mapNumber, StageLoadView* view);
void setMapData(StageData& target, const StageData& source, StageLoadView* view);
// Hands the decorations of stage entry `entryIndex` to the view, in file order; the number
// handed over (0 when "raw/gd_obj.dat" is missing or damaged).
int setObjs(int entryIndex, StageLoadView* view);
void printStageInfo(const StageData& stage);
