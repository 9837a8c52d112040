#pragma once
// A more-games catalogue of twelve games shown to every player, with every picture it names
// already downloaded into `downloads` (which the test makes the writable directory): PNGs of
// the sizes below, so that the more-games screen can lay itself out.

#include <cstdint>
#include <string>
#include <vector>

#include "app/more_manager.h"
#include "app/safe_file_name.h"
#include "platform/engine/image.h"
#include "platform/engine/types.h"
#include "tests/platform/engine/file_fixtures.h"

namespace front_end_test {

// Half the screen each way: the screen's scale is 2.
inline const engine::Size kMoreBackgroundSize(640.0f, 360.0f);
inline const engine::Size kMoreFrameSize(80.0f, 100.0f);
inline const engine::Size kMoreIconSize(70.0f, 70.0f);
inline const engine::Size kMoreStartSize(150.0f, 50.0f);

inline std::string flatPng(const engine::Size& size) {
    const auto width = static_cast<uint32_t>(size.width), height = static_cast<uint32_t>(size.height);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 200);
    engine::Image image;
    if (!image.initWithRawData(pixels.data(), pixels.size(), width, height)) return "";
    const std::vector<uint8_t> png = image.encodePng();
    return std::string(png.begin(), png.end());
}

// `ext` is the picture suffix the manager was set up with (none unless connect_cdn ran); `rate`
// the chance in percent that the list shows.
inline std::string readyMoreCatalogue(engine_test::TempDir& downloads, const std::string& ext = "", int rate = 100) {
    const auto downloaded = [&](const std::string& address, const engine::Size& size) {
        downloads.write(safeFileNameOfAddress(address + ext), flatPng(size));
        return address;
    };
    std::string json = "{\"RATE\":" + std::to_string(rate) + ",\"PACKAGE\":[";
    for (int i = 0; i < MoreManager::kIconCount; ++i) {
        if (i) json += ",";
        json += "{\"AOS_PACKAGE\":\"com.other.game" + std::to_string(i) + "\",\"IMG_URL\":\"" +
                downloaded("http://cdn.test/icon" + std::to_string(i), kMoreIconSize) +
                "\",\"AOS_ALLOW_CONTRY_CODE\":\"empty\",\"AOS_DENY_CONTRY_CODE\":\"empty\"}";
    }
    json += "]";
    const struct {
        const char* key;
        engine::Size size;
    } pictures[] = {{"BG_IMG_URL_COL", kMoreBackgroundSize}, {"BG_IMG_URL_ROW", kMoreBackgroundSize},
                    {"GOTIT_IMG_URL", {40.0f, 20.0f}},        {"ICONBACK_IMG_URL", kMoreFrameSize},
                    {"MORE_IMG_URL", {120.0f, 40.0f}},        {"START_IMG_URL", kMoreStartSize},
                    {"X_IMG_URL", {50.0f, 50.0f}}};
    for (const auto& picture : pictures)
        json += std::string(",\"") + picture.key + "\":\"" +
                downloaded(std::string("http://cdn.test/") + picture.key, picture.size) + "\"";
    json += "}";
    return json;
}

}  // namespace front_end_test
