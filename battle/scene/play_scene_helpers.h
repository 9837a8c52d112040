#pragma once
// Small helpers shared by the battle screen's source files.

#include "app/app_manager.h"

namespace play_scene {

// The stage, endless and challenge modes: the ones a battle is played in.
inline bool isBattleMode(int mode) { return mode >= 0 && mode <= 2; }

inline AppManager* appManager() { return AppManager::sharedAppManager(); }

}  // namespace play_scene
