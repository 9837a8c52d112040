// Drives the save readers with arbitrary text: the input is a save file's plain form, scrambled
// here as it lies on the disk and read back by the manager's own file reader. A text it accepts
// is taken over by SaveData and SaveInfoData, and a save taken over must also write and read back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/save_data.h"
#include "app/save_file_reader.h"
#include "app/save_info_data.h"
#include "kit/scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = scrambledCopy(std::string(reinterpret_cast<const char*>(data), size));
    const std::optional<std::string> text = readableSaveText(file);
    if (!text) return 0;

    SaveData save;
    if (save.setfromJsonString(*text)) {
        SaveData again;
        again.setfromJsonString(save.toJsonStr());
        save.getSingleStageStarAllTotalPoint(0);
        save.getSingleStageScoreAllTotalPoint(2);
    }
    SaveInfoData info;
    if (info.setfromJsonString(*text)) {
        SaveInfoData again;
        again.setfromJsonString(info.toJsonStr());
    }
    return 0;
}
