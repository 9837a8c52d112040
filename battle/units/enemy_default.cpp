/*
 * Adds nothing to the base enemy; func() just returns the object itself.
 */
#include "battle/units/enemy_default.h"

Enemy* Enemy_Default::func() { return this; }
