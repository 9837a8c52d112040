#pragma once
// A more-games catalogue of twelve games shown to every player, with every picture it names
// already downloaded into `downloads` (which the test makes the writable directory).

#include <string>

#include "app/more_manager.h"
#include "app/safe_file_name.h"
#include "tests/platform/engine/file_fixtures.h"

namespace front_end_test {

inline std::string readyMoreCatalogue(engine_test::TempDir& downloads) {
    const auto downloaded = [&](const std::string& address) {
        downloads.write(safeFileNameOfAddress(address), "picture");
        return address;
    };
    std::string json = "{\"RATE\":100,\"PACKAGE\":[";
    for (int i = 0; i < MoreManager::kIconCount; ++i) {
        if (i) json += ",";
        json += "{\"AOS_PACKAGE\":\"com.other.game" + std::to_string(i) + "\",\"IMG_URL\":\"" +
                downloaded("http://cdn.test/icon" + std::to_string(i)) +
                "\",\"AOS_ALLOW_CONTRY_CODE\":\"empty\",\"AOS_DENY_CONTRY_CODE\":\"empty\"}";
    }
    json += "]";
    for (const char* key : {"BG_IMG_URL_COL", "GOTIT_IMG_URL", "ICONBACK_IMG_URL", "MORE_IMG_URL", "START_IMG_URL",
                            "X_IMG_URL"})
        json += std::string(",\"") + key + "\":\"" + downloaded(std::string("http://cdn.test/") + key) + "\"";
    json += "}";
    return json;
}

}  // namespace front_end_test
