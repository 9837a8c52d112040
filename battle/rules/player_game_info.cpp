/*
 * Keeps one player's profile texts and counts next to a turn clock that counts up from zero to a
 * limit. resetGameTime starts the clock, checkGameTime advances it by each time step, and the
 * remaining time is derived from elapsed and limit.
 */
#include "battle/rules/player_game_info.h"

#include <algorithm>
#include <limits>

#include "gamedata/player_data_info.h"

PlayerGameInfo::PlayerGameInfo() { init(); }

void PlayerGameInfo::init() {
    for (std::string& text : texts) text.clear();
    winCount = otherCount = loseCount = 0;
    id = 0;
    first = running = false;
    elapsed = limit = total = 0.0f;
}

void PlayerGameInfo::setUserInfo(const PlayerDataInfo* p) {
    if (!p) return;
    texts[Text_Realname] = p->realname;
    texts[Text_Name] = p->name;
    texts[Text_Id] = p->id;
    texts[Text_ParentId] = p->parentId;
    texts[Text_Country] = p->country;
    winCount = p->winCount;
    otherCount = p->otherCount;
    loseCount = p->loseCount;
}

void PlayerGameInfo::initGameTime() {
    elapsed = 0.0f;
    total = 0.0f;
    running = false;
}

void PlayerGameInfo::resetGameTime(float seconds) {
    elapsed = 0.0f;
    limit = seconds;
    total = 0.0f;
    running = true;
}

// With 5 seconds used, giving back 8 leaves 0, so the remaining time never exceeds the limit.
void PlayerGameInfo::addGameTime(float seconds) { elapsed = std::max(elapsed - seconds, 0.0f); }

int PlayerGameInfo::checkGameTime(int turnId, float dt) {
    if (turnId != id) return 1;
    // The total only stops growing where it would leave the finite floats.
    const float sum = total + dt;
    if (sum < std::numeric_limits<float>::max()) total = sum;
    if (!running) return 1;
    elapsed += dt;
    // At limit 30 and elapsed 29.5, a step of 1 is cut to 30 and returns 0; with running now
    // false, later calls return 1, so the end is reported once.
    if (elapsed >= limit) {
        elapsed = limit;
        running = false;
        return 0;
    }
    return 1;
}

float PlayerGameInfo::getRemainTime(int turnId) const {
    if (turnId == id && limit != 0.0f) return limit - elapsed;
    return limit;
}

float PlayerGameInfo::getRemainTimePercent(int turnId) const {
    // The zero test also keeps the division defined.
    if (turnId == id && limit != 0.0f) return (limit - elapsed) / limit;
    return 1.0f;
}
