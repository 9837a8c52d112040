// A stand-in for the battle's shop opener on the ruby tab, until the opener's own file gives it.

#include "battle/scene/play_scene.h"

void PlayScene::noRubyEnd() {}
