#include "gamedata/enemy_ani_data.h"

#include <json/value.h>

#include "kit/text_utils.h"

const char* const kEnemyDirWords[kEnemyDirCount] = {
    "front", "back", "left", "right", "front_left", "front_right", "back_left", "back_right",
};

const char* const kEnemyAniTypeWords[kEnemyAniTypeCount] = {"run", "dead", "skill"};

void _EnemyAniData::setAniIndex(const Json::Value& array) {
    for (int& d : dirIndex) d = 0;
    if (!array.isArray()) return;
    const int n = static_cast<int>(array.size());
    for (int i = 0; i < n && i < kEnemyDirCount; ++i) {
        const Json::Value& element = array[static_cast<Json::ArrayIndex>(i)];
        dirIndex[i] = getAniIndex(element.isString() ? element.asString() : std::string());
    }
}

int _EnemyAniData::getAniIndex(const std::string& name) {
    // Run names first, then death, then skill: a run name in a death map still gives its number.
    // Made once: every enemy of the sprite table looks up its eight directions three times.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const char* type : kEnemyAniTypeWords)
            for (const char* dir : kEnemyDirWords) all.push_back(std::string("enemy_") + type + "_" + dir);
        return all;
    }();
    for (size_t i = 0; i < names.size(); ++i)
        if (vlutils::iequals(name, names[i])) return static_cast<int>(i % kEnemyDirCount);
    return -1;
}

int _EnemyAniData::getShownDir(int facing) const {
    if (facing < 0 || facing >= kEnemyDirCount) return 0;
    const int dir = dirIndex[facing];
    return (dir >= 0 && dir < kEnemyDirCount) ? dir : 0;
}

const std::vector<std::string>* _EnemyAniData::getFrames(int dir) const {
    if (dir < 0 || dir >= kEnemyDirCount) return nullptr;
    return &frameNames[dir];
}
