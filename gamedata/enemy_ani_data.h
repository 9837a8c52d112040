#pragma once
// One animation type of an enemy (walking, death or skill) in eight directions, and the map that
// says which direction's frames each of the eight facings shows.

#include <string>
#include <vector>

#include <json/forwards.h>

// Directions (and facings): 0 front, 1 back, 2 left, 3 right, 4 front-left, 5 front-right,
// 6 back-left, 7 back-right.
constexpr int kEnemyDirCount = 8;
extern const char* const kEnemyDirWords[kEnemyDirCount];  // "front", "back", ... "back_right"

// Animation types: 0 run, 1 dead, 2 skill.
constexpr int kEnemyAniTypeCount = 3;
extern const char* const kEnemyAniTypeWords[kEnemyAniTypeCount];  // "run", "dead", "skill"

struct _EnemyAniData {
    int frameCount[kEnemyDirCount] = {};
    std::vector<std::string> frameNames[kEnemyDirCount];
    // For each facing the direction whose frames are shown; -1 where the data named no direction.
    int dirIndex[kEnemyDirCount] = {};

    // Clears the map to 0, then sets entry i from element i of the array (at most eight), each
    // read as a direction name. A value that is not an array leaves the map cleared; an element
    // that is not text reads as "" and so stores -1.
    void setAniIndex(const Json::Value& array);
    // The direction 0 to 7 of a name such as "enemy_run_front_left" (any case; "dead" and "skill"
    // in place of "run" give the same numbers), -1 when it names none.
    static int getAniIndex(const std::string& name);

    // The direction shown for a facing: dirIndex of the facing, or direction 0 (front) when the
    // facing is outside 0 to 7 or its entry is not a direction, so it can always index a list.
    int getShownDir(int facing) const;
    // The frame names of a direction, or null for a direction outside 0 to 7.
    const std::vector<std::string>* getFrames(int dir) const;
};
