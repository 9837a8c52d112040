#pragma once
// Promotion lists for the host's served directories (--more, --cross): a more-games catalogue
// and a cross-promotion list, each with the pictures it names encoded as small PNG files
// beside it, so that the app downloads them from the directory and they load. Run with
// --promotion-images png.

#include <string>
#include <vector>

#include "host/simulated_java.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tests/platform/engine/image_fixtures.h"

namespace served_promotions {

// A plain PNG picture of the size.
inline std::string picture(uint32_t width = 64, uint32_t height = 64) {
    return engine_test::encodePng(width, height, std::vector<uint8_t>(size_t(width) * height * 4, 200));
}

// A catalogue of `games` games shown everywhere, with `rate` percent chance to show, and every
// picture beside it but those named in `missing` (file names such as "icon3.png").
inline void writeMoreCatalogue(const engine_test::TempDir& dir, int games, int rate,
                               const std::vector<std::string>& missing = {}) {
    const auto named = [&](const std::string& name) {
        bool skip = false;
        for (const std::string& gone : missing) skip = skip || gone == name + ".png";
        if (!skip) dir.write(name + ".png", picture());
        return "http://cdn.more.test/" + name;
    };
    std::string json = "{\"RATE\":" + std::to_string(rate) + ",\"PACKAGE\":[";
    for (int i = 0; i < games; ++i) {
        if (i) json += ",";
        json += "{\"AOS_PACKAGE\":\"com.other.game" + std::to_string(i) + "\",\"IMG_URL\":\"" +
                named("icon" + std::to_string(i)) +
                "\",\"AOS_ALLOW_CONTRY_CODE\":\"empty\",\"AOS_DENY_CONTRY_CODE\":\"empty\"}";
    }
    json += "]";
    for (const char* key : {"BG_IMG_URL_ROW", "BG_IMG_URL_COL", "GOTIT_IMG_URL", "ICONBACK_IMG_URL", "MORE_IMG_URL",
                            "START_IMG_URL", "X_IMG_URL"})
        json += std::string(",\"") + key + "\":\"" + named(key) + "\"";
    json += "}";
    dir.write(host::PromotionLists::kMoreCatalogue, json);
}

struct CrossEntry {
    std::string picture;  // the picture's file name without ".png"
    std::string package;
    bool served = true;   // whether the picture lies in the directory
};

inline void writeCrossList(const engine_test::TempDir& dir, const std::vector<CrossEntry>& entries) {
    std::string json = "{\"notilist\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) json += ",";
        json += "{\"url\":\"http://cdn.cross.test/" + entries[i].picture + "\",\"id\":\"" + entries[i].package + "\"}";
        if (entries[i].served) dir.write(entries[i].picture + ".png", picture(580, 580));
    }
    json += "]}";
    dir.write(host::PromotionLists::kCrossList, json);
}

}  // namespace served_promotions
