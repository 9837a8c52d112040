#pragma once
// The `twoplayer` script command: a test aid that starts a two-player battle, which no screen of
// the game does. It does what stage select does for a battle, with the two-player mark.

#include <string>

namespace host {

// Sets the battle statics (stage mode, STAGE 0-24, LEVEL 0-2) and the setup record's two-player
// mark, then asks the loading overlay for the battle screen over the running screen. False, with
// the reason on `why`, for a stage or level outside those ranges, with no screen of the app
// running, or from a battle.
bool startTwoPlayerBattle(int stage, int level, std::string& why);

}  // namespace host
