// Image files that the screens open by path rather than as sprite-sheet frames, from
// content/ui/images.json: each listed path is written as a PNG of its size, a flat colour with a
// darker border (the engine takes a texture's size from the PNG header, whatever the suffix).

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/image.h"
#include "tools/pack/pack_files.h"
#include "tools/pack/pack_step.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

constexpr int kLargestSide = 4096;

// A path inside the packed content: relative, with no step up.
bool isContentPath(const std::string& name) {
    const fs::path path(name);
    if (name.empty() || path.is_absolute() || path.has_root_name()) return false;
    for (const fs::path& part : path)
        if (part == "..") return false;
    return true;
}

std::vector<uint8_t> drawFlat(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            p[0] = edge ? 60 : 120;
            p[1] = edge ? 90 : 180;
            p[2] = edge ? 70 : 140;
            p[3] = 255;
        }
    }
    return pixels;
}

// Sources without an image list pack none.
bool packImages(PackContext& ctx) {
    const fs::path file = ctx.source / "ui" / "images.json";
    if (!fs::exists(file)) return true;
    Json::Value source;
    if (!readJsonSource(ctx, file, source)) return false;
    const Json::Value& images = source["images"];
    if (!images.isObject()) return ctx.fail("images.json: expected \"images\"");
    bool ok = true;
    for (const std::string& name : images.getMemberNames()) {
        const std::string where = "images.json: image \"" + name + "\"";
        if (!isContentPath(name)) {
            ok = ctx.fail(where + ": not a path inside the content");
            continue;
        }
        const Json::Value& size = images[name];
        if (!size.isArray() || size.size() != 2 || !size[0].isInt() || !size[1].isInt() || size[0].asInt() < 1 ||
            size[1].asInt() < 1 || size[0].asInt() > kLargestSide || size[1].asInt() > kLargestSide) {
            ok = ctx.fail(where + ": needs a size [width, height] of 1 to 4096");
            continue;
        }
        const int width = size[0].asInt(), height = size[1].asInt();
        const std::vector<uint8_t> pixels = drawFlat(width, height);
        engine::Image image;
        std::vector<uint8_t> png;
        if (image.initWithRawData(pixels.data(), pixels.size(), static_cast<uint32_t>(width),
                                  static_cast<uint32_t>(height)))
            png = image.encodePng();
        if (png.empty()) {
            ok = ctx.fail(where + ": cannot draw it");
            continue;
        }
        ok = writeBytes(ctx, ctx.out / name, png) && ok;
    }
    return ok;
}

const PackStepRegistrar registrar("images", packImages);

}  // namespace
}  // namespace pack
