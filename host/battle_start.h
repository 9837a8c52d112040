#pragma once
// A battle started from a script as the stage-select screen starts one, until the front-end
// screens let a script walk there: the battle screen's statics, the single-player setup, the
// VIP and upgrade clocks, the menu's sheets let go, the game data built when the first screens
// have not built it yet, and the loading overlay asked for the battle over the running screen.

#include <string>

namespace host {

struct BattleRequest {
    int mode = 0;     // 0 stage, 1 endless, 2 challenge
    int stage = 0;    // 0-24; the endless map 0-4 in the endless mode
    int level = 0;    // 0 easy, 1 normal, 2 hard
    int mission = 0;  // the challenge mission 0-4 (challenge mode only)
    int removedBases = 0;  // tower bases the challenge mission removes (challenge mode only)
};

// Why the request cannot be started (empty when it can): values out of range.
std::string battleRequestError(const BattleRequest& request);

// Starts the battle over the running screen. False, with the reason on `error` and nothing
// changed, when the request is out of range, the app is not running or no screen runs that
// the overlay can cover.
bool startBattle(const BattleRequest& request, std::string& error);

}  // namespace host
