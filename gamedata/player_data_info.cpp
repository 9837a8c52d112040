/*
 * Resets and copies a player's identity and win, other and lose counts; the constructor creates
 * the owned store, then runs init.
 */
#include "gamedata/player_data_info.h"

PlayerDataInfo::PlayerDataInfo() : store(new UVarEncrypt()) { init(); }

PlayerDataInfo::~PlayerDataInfo() { delete store; }

bool PlayerDataInfo::init() {
    retain();
    autorelease();
    realname.clear();
    name.clear();
    id.clear();
    parentId.clear();
    country.clear();
    winCount = otherCount = loseCount = 0;
    return true;
}

// Copies the plain fields only; this object's store keeps its contents. Null changes nothing.
void PlayerDataInfo::setUserInfo(const PlayerDataInfo* other) {
    if (!other) return;
    realname = other->realname;
    name = other->name;
    id = other->id;
    parentId = other->parentId;
    country = other->country;
    winCount = other->winCount;
    otherCount = other->otherCount;
    loseCount = other->loseCount;
}
