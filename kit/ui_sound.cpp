#include "kit/ui_sound.h"

namespace ui_sound {

namespace {
Player g_player = nullptr;
}  // namespace

void setPlayer(Player player) { g_player = player; }

void play(const char* name) {
    if (g_player && name) g_player(name);
}

}  // namespace ui_sound
