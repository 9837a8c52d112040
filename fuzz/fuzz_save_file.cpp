// Drives the save readers with arbitrary text: the input is a save file's plain form, scrambled
// here as it lies on the disk and read back by the manager's own file reader. A text it accepts
// is judged for damage as either file and taken over by SaveData and SaveInfoData; a save taken
// over must also write and read back, and its totals, VIP time and counter must not overflow.
// The save readers read a flat tree; read from a JsonCpp tree of the same text instead, they must
// judge the same damage and take over the same members.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/save_damage.h"
#include "app/save_data.h"
#include "app/save_file_reader.h"
#include "app/save_info_data.h"
#include "kit/json_text.h"
#include "kit/scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = scrambledCopy(std::string(reinterpret_cast<const char*>(data), size));
    const std::optional<std::string> text = readableSaveText(file);
    if (!text) return 0;
    Json::Value tree;
    if (!parseJsonText(*text, tree)) __builtin_trap();
    // Judged as either file; a judged text is the same text, judged as its JsonCpp tree is.
    for (SaveFileKind kind : {SaveFileKind::Save, SaveFileKind::SaveInfo}) {
        const std::optional<SaveText> judged = readSaveText(file, kind);
        if (judged && (judged->text != *text || judged->damagedMembers < 0)) __builtin_trap();
        const std::optional<int> treeDamage =
            kind == SaveFileKind::Save ? damagedSaveMembers(tree) : damagedSaveInfoMembers(tree);
        if (treeDamage != (judged ? std::optional<int>(judged->damagedMembers) : std::nullopt)) __builtin_trap();
    }
    {
        SaveData fromTree;
        SaveData fromText;
        if (fromTree.replaceWithParsed(tree) != fromText.replaceWith(*text)) __builtin_trap();
        if (fromTree.toJsonStr() != fromText.toJsonStr()) __builtin_trap();
    }

    // Whatever the values, what the game does with a save it took over must not overflow.
    SaveData save;
    if (save.replaceWith(*text)) {
        SaveData again;
        again.setfromJsonString(save.toJsonStr());
        for (int mode = 0; mode < SaveData::kModeCount; ++mode) {
            save.getSingleStageStarAllTotalPoint(mode);
            save.getSingleStageScoreAllTotalPoint(mode);
            save.getSingleBigStageStarPoint(mode, 0);
        }
        save.addVipEndTime(int64_t{30} * 86400000, save.getLoginTime());
        save.raiseSaveIdx();
    }
    SaveInfoData info;
    if (info.setfromJsonString(*text)) {
        SaveInfoData again;
        again.setfromJsonString(info.toJsonStr());
    }
    return 0;
}
