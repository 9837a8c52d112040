/*
 * Turns records of the app's save into single lines of text and finds the save to read.
 * runningAppSave gives the save, or null while no app screen runs, and describeSaveRecord accepts
 * such a null and answers with a reason instead of a record. Amounts stay whole hundredths until
 * hundredthsText writes them, so no float rounding enters the text.
 */
#include "host/save_query.h"

#include <cstdlib>
#include <istream>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "kit/vl_layer.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"

namespace host {

namespace {

// Skips trailing blanks, then tests for the end, so a query with extra words is refused. eof()
// also holds when the last number read had already reached the end.
bool wordsEnd(std::istream& words) { return (words >> std::ws).eof(); }

}  // namespace

// Drops trailing zeros: 3600 gives "36", 1250 "12.5", 1205 "12.05". The sign is written apart from
// the magnitude because -5 / 100 is 0 and would lose it; -5 gives "-0.05".
std::string hundredthsText(int64_t hundredths) {
    const int64_t magnitude = std::llabs(hundredths);
    std::string text = (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100);
    const int64_t cents = magnitude % 100;
    if (cents != 0) {
        text += '.';
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

// True with `line` set, or false. On false, `why` is set only for a code out of range or a null
// save; an unknown, incomplete or overlong query leaves it untouched.
bool describeSaveRecord(const SaveData* save, std::istream& words, std::string& line, std::string& why) {
    std::string what;
    if (!(words >> what)) return false;
    if (what == "app") {
        int mainCode = 0, subCode = 0;
        if (!(words >> mainCode >> subCode) || !wordsEnd(words)) return false;
        if (SaveData::appDataSubCount(mainCode) == 0) {
            why = "the main code is 0-" + std::to_string(SaveData::kAppDataMainCount - 1);
            return false;
        }
        if (subCode < 0 || subCode >= SaveData::appDataSubCount(mainCode)) {
            why = "the sub code of main code " + std::to_string(mainCode) + " is 0-" +
                  std::to_string(SaveData::appDataSubCount(mainCode) - 1);
            return false;
        }
        // Tested after the ranges, so a wrong code is explained even when no save is there.
        if (!save) {
            why = "no screen of the app is running";
            return false;
        }
        line = "save app " + std::to_string(mainCode) + " " + std::to_string(subCode) + " = " +
               hundredthsText(save->getAppDataHundredths(mainCode, subCode));
        return true;
    }
    if (what == "win") {
        if (!wordsEnd(words)) return false;
        if (!save) {
            why = "no screen of the app is running";
            return false;
        }
        line = "save win = " + std::to_string(save->getWin());
        return true;
    }
    if (what == "stage") {
        int mode = 0, level = 0, stage = 0;
        if (!(words >> mode >> level >> stage) || !wordsEnd(words)) return false;
        const int stages = SaveData::stageCount(mode, level);
        if (stages == 0) {
            why = "the mode and the level are 0-2";
            return false;
        }
        if (stage < 0 || stage >= stages) {
            why = "the stage is 0-" + std::to_string(stages - 1) + " in mode " + std::to_string(mode) + " level " +
                  std::to_string(level);
            return false;
        }
        if (!save) {
            why = "no screen of the app is running";
            return false;
        }
        line = "save stage " + std::to_string(mode) + " " + std::to_string(level) + " " + std::to_string(stage) +
               ": cleared " + std::to_string(save->getSingleStageCleared(mode, level, stage)) + " stars " +
               std::to_string(save->getSingleStageStarPoint(mode, level, stage)) + " score " +
               std::to_string(save->getSingleStageScore(mode, level, stage)) + " open " +
               std::to_string(save->getSingleStageLocked(mode, level, stage));
        return true;
    }
    return false;
}

const SaveData* runningAppSave() {
    engine::Director* director = engine::Director::getInstance();
    if (director->hasEnded() || !director->getRunningScene()) return nullptr;
    bool appScreen = false;
    // One VlLayer directly under the scene is enough; without it the function returns before it
    // asks for the AppManager.
    for (engine::Node* child : director->getRunningScene()->getChildren())
        appScreen = appScreen || dynamic_cast<VlLayer*>(child) != nullptr;
    if (!appScreen) return nullptr;
    AppManager* manager = AppManager::sharedAppManager();
    return manager ? manager->saveData.get() : nullptr;
}

}  // namespace host
