#pragma once
// The kit's widgets play their click sounds through the application's sound player. The kit sits
// below the application core, so the core installs the player when it comes up; until then the
// widgets are silent.

namespace ui_sound {

using Player = void (*)(const char* name);

// Replaces the player; null silences the widgets.
void setPlayer(Player player);
// Plays the named sound effect through the installed player, if any.
void play(const char* name);

}  // namespace ui_sound
