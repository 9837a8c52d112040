/*
 * Rolls a bullet's damage: the base and both bonuses, plus a random spread in steps of a tenth.
 */
#include "gamedata/bullet_data.h"

#include <climits>

#include "kit/game_random.h"

float BulletData::getDamage() const {
    float damage = b_damage + attackBonus + secondBonus;
    if (b_damagerange > 0.0f) {
        // A damaged record's huge spread must not overflow the conversion.
        const float tenths = b_damagerange * 10.0f;
        const unsigned int modulus = tenths >= static_cast<float>(INT_MAX) ? static_cast<unsigned int>(INT_MAX)
                                                                           : static_cast<unsigned int>(static_cast<int>(tenths));
        // A spread of 2.5 gives modulus 25, adding 0.0 to 2.4; below 0.1 the modulus is 0 and must
        // skip the remainder.
        if (modulus > 0) damage += static_cast<float>(vlutils::rand() % modulus) / 10.0f;
    }
    return damage;
}
