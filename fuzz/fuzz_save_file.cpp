// Drives the save readers with arbitrary text: a save file's bytes are unscrambled, cut at the
// first zero byte and taken over by SaveData and SaveInfoData, as the manager's loader does. A
// save that was taken over must also write and read back.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/save_data.h"
#include "app/save_info_data.h"
#include "app/scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file on the disk is scrambled; the input is its plain form.
    std::string file = scrambledCopy(std::string(reinterpret_cast<const char*>(data), size));
    std::string text = scrambledCopy(file);
    if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);

    SaveData save;
    if (save.setData(text)) {
        SaveData again;
        again.setData(save.toJsonStr());
        save.getSingleStageStarAllTotalPoint(0);
        save.getSingleStageScoreAllTotalPoint(2);
    }
    SaveInfoData info;
    info.setData(text);
    return 0;
}
