// The presentation part of the sample content, from content/ui/:
//   strings/<name>.json  -> raw/<name>.xml           (property-list dictionaries of texts)
//   sounds.json          -> raw/SoundEffects.plist  and a silent stand-in under mfx/ per file
//   sheets.json          -> <dir>/<sheet>.plist (format 2 frame lists) and their textures,
//                           drawn here as PNGs (the engine takes a texture's size from the PNG
//                           header, whatever the file's suffix)
//   fonts.json           -> fonts/<name>.fnt (text bitmap-font descriptions) and their pages
//   particles.json       -> <dir>/par/<name>.plist (particle-system property lists) and their
//                           textures, each drawn as a soft white dot
//   shaders/*.vsh, *.fsh -> raw/ as they are (the sprite looks' shader sources)

#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/image.h"
#include "platform/engine/plist.h"
#include "platform/engine/value.h"
#include "tools/pack/pack_files.h"
#include "tools/pack/pack_step.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

// Each JSON file yields one property list named after its stem. A missing strings directory is an
// error, whereas packShaders accepts a missing one. A file that is not an object is skipped whole,
// but a value that is not a string drops only its key: the remaining texts are still written and
// the step reports failure.
bool packStrings(PackContext& ctx) {
    const fs::path dir = ctx.source / "ui" / "strings";
    if (!fs::is_directory(dir)) return ctx.fail("no string sources at " + dir.string());
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(dir))
        if (item.path().extension() == ".json") files.push_back(item.path());
    std::sort(files.begin(), files.end());
    bool ok = true;
    for (const fs::path& file : files) {
        Json::Value texts;
        if (!readJsonSource(ctx, file, texts)) {
            ok = false;
            continue;
        }
        if (!texts.isObject()) {
            ok = ctx.fail(file.string() + ": expected an object of key to text");
            continue;
        }
        engine::ValueMap map;
        for (const std::string& key : texts.getMemberNames()) {
            if (!texts[key].isString()) {
                ok = ctx.fail(file.string() + ": the text of \"" + key + "\" is not a string");
                continue;
            }
            map[key] = texts[key].asString();
        }
        // The write stands on the left of && so that it still happens after an earlier error; with
        // ok first, one bad file would keep all later ones from being written. The other steps use
        // the same order.
        ok = writeText(ctx, ctx.out / "raw" / (file.stem().string() + ".xml"), engine::writePropertyList(map)) && ok;
    }
    return ok;
}

// 0.1 s of 8 kHz 8-bit mono silence: the headless audio engine only needs the files to exist,
// and a real player accepts it too.
std::vector<uint8_t> silentWave() {
    constexpr uint32_t kSamples = 800;
    // A 44-byte header followed by the samples. Unsigned 8-bit audio has its zero level at 0x80,
    // so this fill already makes the sample part silent; the code below overwrites only the
    // header.
    std::vector<uint8_t> bytes(44 + kSamples, 0x80);
    size_t at = 0;
    // These helpers write at the shared cursor and move it on, so the calls below must stay in
    // header order. Tags take exactly four characters, hence the space in "fmt "; numbers go out
    // low byte first, as RIFF requires.
    auto text = [&](const char* s) {
        for (int i = 0; i < 4; ++i) bytes[at++] = static_cast<uint8_t>(s[i]);
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto u16 = [&](uint16_t v) {
        bytes[at++] = static_cast<uint8_t>(v);
        bytes[at++] = static_cast<uint8_t>(v >> 8);
    };
    text("RIFF");
    // RIFF counts the bytes after this field: 844 in the whole file less the 8 of tag and size
    // gives 836.
    u32(36 + kSamples);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(8000);  // samples a second
    u32(8000);  // bytes a second
    u16(1);     // block alignment
    u16(8);     // bits a sample
    text("data");
    u32(kSamples);
    return bytes;
}

bool packSounds(PackContext& ctx) {
    Json::Value sounds;
    if (!readJsonSource(ctx, ctx.source / "ui" / "sounds.json", sounds)) return false;
    const Json::Value& effects = sounds["effects"];
    const Json::Value& music = sounds["music"];
    if (!effects.isObject() || !music.isArray()) return ctx.fail("sounds.json: expected \"effects\" and \"music\"");
    bool ok = true;
    engine::ValueMap registry;
    std::vector<std::string> files;
    for (const std::string& name : effects.getMemberNames()) {
        if (!effects[name].isString() || effects[name].asString().empty()) {
            ok = ctx.fail("sounds.json: effect \"" + name + "\" names no file");
            continue;
        }
        registry[name] = effects[name].asString();
        files.push_back(effects[name].asString());
    }
    for (const Json::Value& track : music) {
        if (!track.isString() || track.asString().empty()) {
            ok = ctx.fail("sounds.json: a music entry is not a file name");
            continue;
        }
        files.push_back(track.asString());
    }
    ok = writeText(ctx, ctx.out / "raw" / "SoundEffects.plist", engine::writePropertyList(registry)) && ok;
    const std::vector<uint8_t> silence = silentWave();
    for (const std::string& file : files) ok = writeBytes(ctx, ctx.out / "mfx" / file, silence) && ok;
    return ok;
}

// A frame on its way through packSheet: created with a size and a zero position, given its place
// by placeFrames, then read by both the frame list and drawSheet, which must see the same
// coordinates.
struct PlacedFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

// The texture's fixed width and also the largest frame width and height packSheet accepts, so a
// frame always fits a row of its own. The error message there spells out 1024 and has to change
// with it.
constexpr int kSheetWidth = 1024;
constexpr int kGap = 2;

// Rows from the top left, each as high as its tallest frame.
int placeFrames(std::vector<PlacedFrame>& frames) {
    // Frames keep their given order. Sizes 600x40, 500x30 and 100x20 come out at (0,0), (0,42) and
    // (502,42): after the first, x is 602 and 602 + 500 passes 1024, so a new row starts 40 + 2
    // lower, and the result is 42 + 30 = 72.
    int x = 0, y = 0, rowHeight = 0;
    for (PlacedFrame& frame : frames) {
        if (x > 0 && x + frame.width > kSheetWidth) {
            x = 0;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        frame.x = x;
        frame.y = y;
        x += frame.width + kGap;
        rowHeight = std::max(rowHeight, frame.height);
    }
    // The last row has no gap below it. The minimum of 8 gives even a sheet without frames a
    // texture with some height.
    return std::max(8, y + rowHeight);
}

std::string rectText(const PlacedFrame& f) {
    return "{{" + std::to_string(f.x) + "," + std::to_string(f.y) + "},{" + std::to_string(f.width) + "," +
           std::to_string(f.height) + "}}";
}

// Each frame a flat colour of its own with a darker border, so a rendered frame shows its edges.
std::vector<uint8_t> drawSheet(const std::vector<PlacedFrame>& frames, int width, int height) {
    // Four bytes a pixel, all zero at first, so whatever no frame covers stays fully transparent.
    // The frames must lie inside width and height, as placeFrames arranges, because the writes
    // below do no bounds check.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    uint32_t hue = 0x9e3779b9u;
    for (const PlacedFrame& f : frames) {
        // Unsigned overflow wraps, so this is a repeatable sequence: a colour depends only on the
        // frame's position in the list, and the same source draws the same sheet. Each channel
        // lands between 96 and 255, halved on the border to 48 to 127. A frame one or two pixels
        // wide or high is all border.
        hue = hue * 1664525u + 1013904223u;
        const uint8_t r = static_cast<uint8_t>(96 + (hue >> 24) % 160), g = static_cast<uint8_t>(96 + (hue >> 16) % 160),
                      b = static_cast<uint8_t>(96 + (hue >> 8) % 160);
        for (int y = f.y; y < f.y + f.height; ++y) {
            for (int x = f.x; x < f.x + f.width; ++x) {
                const bool edge = x == f.x || y == f.y || x == f.x + f.width - 1 || y == f.y + f.height - 1;
                uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
                p[0] = edge ? r / 2 : r;
                p[1] = edge ? g / 2 : g;
                p[2] = edge ? b / 2 : b;
                p[3] = 255;
            }
        }
    }
    return pixels;
}

// Checks the frame sizes first, then places, describes and draws the frames, and writes last. A
// wrong size or a failed encode therefore returns before any file is written, whereas a bad
// directory entry is only skipped and the other directories still get their copies.
bool packSheet(PackContext& ctx, const std::string& sheet, const Json::Value& source) {
    const std::string where = "sheets.json: sheet \"" + sheet + "\"";
    const Json::Value& dirs = source["dirs"];
    const Json::Value& texture = source["texture"];
    const Json::Value& frameSizes = source["frames"];
    if (!dirs.isArray() || dirs.empty() || !texture.isString() || texture.asString().empty() || !frameSizes.isObject())
        return ctx.fail(where + ": expected \"dirs\", \"texture\" and \"frames\"");

    std::vector<PlacedFrame> frames;
    for (const std::string& name : frameSizes.getMemberNames()) {
        const Json::Value& size = frameSizes[name];
        if (!size.isArray() || size.size() != 2 || !size[0].isInt() || !size[1].isInt() || size[0].asInt() < 1 ||
            size[1].asInt() < 1 || size[0].asInt() > kSheetWidth || size[1].asInt() > kSheetWidth)
            return ctx.fail(where + ": frame \"" + name + "\" needs a size [width, height] of 1 to 1024");
        frames.push_back({name, 0, 0, size[0].asInt(), size[1].asInt()});
    }
    // Fills in the positions, so it has to run before rectText or drawSheet reads them; the height
    // serves both the metadata and the pixels.
    const int height = placeFrames(frames);

    engine::ValueMap frameMap;
    for (const PlacedFrame& f : frames) {
        engine::ValueMap d;
        d["frame"] = rectText(f);
        // Frames are stored upright and untrimmed: no offset, no rotation, and a source size equal
        // to the stored size.
        d["offset"] = std::string("{0,0}");
        d["rotated"] = false;
        d["sourceColorRect"] = "{{0,0},{" + std::to_string(f.width) + "," + std::to_string(f.height) + "}}";
        d["sourceSize"] = "{" + std::to_string(f.width) + "," + std::to_string(f.height) + "}";
        frameMap[f.name] = d;
    }
    engine::ValueMap metadata;
    metadata["format"] = 2;
    metadata["textureFileName"] = texture.asString();
    metadata["size"] = "{" + std::to_string(kSheetWidth) + "," + std::to_string(height) + "}";
    engine::ValueMap list;
    list["frames"] = frameMap;
    list["metadata"] = metadata;
    const std::string listText = engine::writePropertyList(list);

    const std::vector<uint8_t> pixels = drawSheet(frames, kSheetWidth, height);
    engine::Image image;
    if (!image.initWithRawData(pixels.data(), pixels.size(), kSheetWidth, static_cast<uint32_t>(height)))
        return ctx.fail(where + ": cannot draw its texture");
    const std::vector<uint8_t> png = image.encodePng();
    if (png.empty()) return ctx.fail(where + ": cannot encode its texture");

    bool ok = true;
    for (const Json::Value& dir : dirs) {
        if (!dir.isString() || dir.asString().empty()) {
            ok = ctx.fail(where + ": a directory is not a path");
            continue;
        }
        const fs::path out = ctx.out / dir.asString();
        ok = writeText(ctx, out / (sheet + ".plist"), listText) && ok;
        ok = writeBytes(ctx, out / texture.asString(), png) && ok;
    }
    return ok;
}

bool packSheets(PackContext& ctx) {
    Json::Value sheets;
    if (!readJsonSource(ctx, ctx.source / "ui" / "sheets.json", sheets)) return false;
    if (!sheets["sheets"].isObject()) return ctx.fail("sheets.json: expected \"sheets\"");
    bool ok = true;
    for (const std::string& sheet : sheets["sheets"].getMemberNames())
        ok = packSheet(ctx, sheet, sheets["sheets"][sheet]) && ok;
    return ok;
}

// Printable ASCII in a grid of fixed cells, 16 to a row; each glyph a filled box a little
// smaller than its cell.
bool packFont(PackContext& ctx, const std::string& name, const Json::Value& source) {
    const std::string where = "fonts.json: font \"" + name + "\"";
    const Json::Value& cell = source["cell"];
    if (!source["face"].isString() || !source["size"].isInt() || !source["base"].isInt() || !cell.isArray() ||
        cell.size() != 2 || !cell[0].isInt() || !cell[1].isInt() || cell[0].asInt() < 2 || cell[1].asInt() < 2 ||
        cell[0].asInt() > 128 || cell[1].asInt() > 128)
        return ctx.fail(where + ": expected \"face\", \"size\", \"base\" and a \"cell\" of 2 to 128 pixels");
    constexpr int kFirst = 32, kLast = 126, kColumns = 16;
    const int cellWidth = cell[0].asInt(), cellHeight = cell[1].asInt();
    // Rounds up: 95 characters give (126 - 32 + 16) / 16 = 6 rows, the last one short by one cell.
    const int rows = (kLast - kFirst + kColumns) / kColumns;
    const int width = cellWidth * kColumns, height = cellHeight * rows;

    std::string fnt = "info face=\"" + source["face"].asString() + "\" size=" + std::to_string(source["size"].asInt()) +
                      " bold=0 italic=0 charset=\"\" unicode=1 padding=0,0,0,0\n";
    fnt += "common lineHeight=" + std::to_string(cellHeight) + " base=" + std::to_string(source["base"].asInt()) +
           " scaleW=" + std::to_string(width) + " scaleH=" + std::to_string(height) + " pages=1 packed=0\n";
    fnt += "page id=0 file=\"" + name + ".png\"\n";
    fnt += "chars count=" + std::to_string(kLast - kFirst + 1) + "\n";
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (int code = kFirst; code <= kLast; ++code) {
        // The character code fixes the cell: 'A' is 65, 33 past the first, so column 1 and row 2;
        // with cells of 10 by 20 that is x 10, y 40.
        const int x = (code - kFirst) % kColumns * cellWidth, y = (code - kFirst) / kColumns * cellHeight;
        // The space gets an empty box, so nothing is drawn for it, yet it still advances by a full
        // cell. Other boxes start at their cell's top left on the page, and the offsets of 1 and 2
        // centre them when text is set: a cell 10 wide holds 1 + 8 + 1.
        const int glyphWidth = code == ' ' ? 0 : cellWidth - 2, glyphHeight = code == ' ' ? 0 : cellHeight - 4;
        fnt += "char id=" + std::to_string(code) + " x=" + std::to_string(x) + " y=" + std::to_string(y) +
               " width=" + std::to_string(glyphWidth) + " height=" + std::to_string(glyphHeight) +
               " xoffset=1 yoffset=2 xadvance=" + std::to_string(cellWidth) + " page=0 chnl=15\n";
        for (int py = y; py < y + glyphHeight; ++py)
            for (int px = x; px < x + glyphWidth; ++px)
                std::fill_n(&pixels[(static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4],
                            4, uint8_t{255});
    }
    engine::Image image;
    if (!image.initWithRawData(pixels.data(), pixels.size(), static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return ctx.fail(where + ": cannot draw its page");
    const bool text = writeText(ctx, ctx.out / "fonts" / (name + ".fnt"), fnt);
    const bool page = writeBytes(ctx, ctx.out / "fonts" / (name + ".png"), image.encodePng());
    return text && page;
}

bool packFonts(PackContext& ctx) {
    Json::Value fonts;
    if (!readJsonSource(ctx, ctx.source / "ui" / "fonts.json", fonts)) return false;
    if (!fonts["fonts"].isObject()) return ctx.fail("fonts.json: expected \"fonts\"");
    bool ok = true;
    for (const std::string& name : fonts["fonts"].getMemberNames()) ok = packFont(ctx, name, fonts["fonts"][name]) && ok;
    return ok;
}

// White, its alpha falling from the centre to the edge, as particle textures usually are.
std::vector<uint8_t> drawDot(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Distances are scaled by half the size, so a texture that is not square gets an ellipse. The
    // added half measures from pixel centres, which keeps the dot symmetric. In an 8 by 8 texture
    // pixel (3,3) has dx = dy = -0.125 and alpha 247; the corner (0,0) lies beyond distance 1 and
    // is clamped to 0.
    const float cx = static_cast<float>(width) / 2.0f, cy = static_cast<float>(height) / 2.0f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / cx, dy = (static_cast<float>(y) + 0.5f - cy) / cy;
            const float fall = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
            uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(255.0f * fall);
        }
    }
    return pixels;
}

// Works like packSheet: the values and the texture are checked and drawn before the first write,
// so an error in them leaves no new files for this system. The same list and PNG then go to each
// valid directory.
bool packParticle(PackContext& ctx, const std::string& name, const Json::Value& source) {
    const std::string where = "particles.json: system \"" + name + "\"";
    const Json::Value& dirs = source["dirs"];
    const Json::Value& texture = source["texture"];
    const Json::Value& values = source["values"];
    if (!dirs.isArray() || dirs.empty() || !texture.isObject() || !values.isObject())
        return ctx.fail(where + ": expected \"dirs\", \"texture\" and \"values\"");
    const Json::Value& file = texture["file"];
    const Json::Value& size = texture["size"];
    // No slash is allowed because the texture is written into the same par directory as its list
    // and is named there by its bare file name.
    if (!file.isString() || file.asString().empty() || file.asString().find('/') != std::string::npos ||
        !size.isArray() || size.size() != 2 || !size[0].isInt() || !size[1].isInt() || size[0].asInt() < 1 ||
        size[1].asInt() < 1 || size[0].asInt() > 256 || size[1].asInt() > 256)
        return ctx.fail(where + ": the texture needs a file name and a size [width, height] of 1 to 256");

    engine::ValueMap list;
    for (const std::string& key : values.getMemberNames()) {
        if (!values[key].isNumeric()) return ctx.fail(where + ": the value of \"" + key + "\" is not a number");
        // Whole numbers that fit an int are stored as integers, the others as reals: 5 stays an
        // integer and 0.5 keeps its fraction.
        list[key] = values[key].isInt() ? engine::Value(values[key].asInt()) : engine::Value(values[key].asDouble());
    }
    // The engine finds the texture beside the property list.
    list["textureFileName"] = file.asString();

    const int width = size[0].asInt(), height = size[1].asInt();
    const std::vector<uint8_t> pixels = drawDot(width, height);
    engine::Image image;
    if (!image.initWithRawData(pixels.data(), pixels.size(), static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return ctx.fail(where + ": cannot draw its texture");
    const std::vector<uint8_t> png = image.encodePng();
    if (png.empty()) return ctx.fail(where + ": cannot encode its texture");

    bool ok = true;
    for (const Json::Value& dir : dirs) {
        if (!dir.isString() || dir.asString().empty()) {
            ok = ctx.fail(where + ": a directory is not a path");
            continue;
        }
        const fs::path out = ctx.out / dir.asString() / "par";
        ok = writeText(ctx, out / (name + ".plist"), engine::writePropertyList(list)) && ok;
        ok = writeBytes(ctx, out / file.asString(), png) && ok;
    }
    return ok;
}

bool packParticles(PackContext& ctx) {
    Json::Value particles;
    if (!readJsonSource(ctx, ctx.source / "ui" / "particles.json", particles)) return false;
    if (!particles["particles"].isObject()) return ctx.fail("particles.json: expected \"particles\"");
    bool ok = true;
    for (const std::string& name : particles["particles"].getMemberNames())
        ok = packParticle(ctx, name, particles["particles"][name]) && ok;
    return ok;
}

// Sources without shaders pack none; the looks then leave their sprites as they are.
bool packShaders(PackContext& ctx) {
    const fs::path dir = ctx.source / "ui" / "shaders";
    if (!fs::is_directory(dir)) return true;
    bool ok = true;
    // No sorting is needed here, because each shader is copied under its own file name and no copy
    // depends on another. Files with other suffixes are passed over without an error.
    for (const auto& item : fs::directory_iterator(dir)) {
        const fs::path& file = item.path();
        if (file.extension() != ".vsh" && file.extension() != ".fsh") continue;
        ok = copyTree(ctx, file, ctx.out / "raw" / file.filename()) && ok;
    }
    return ok;
}

bool packUi(PackContext& ctx) {
    // Each part runs before the results are combined; chaining the calls with && would stop at the
    // first failure and hide the errors of the later parts.
    const bool strings = packStrings(ctx);
    const bool sounds = packSounds(ctx);
    const bool sheets = packSheets(ctx);
    const bool fonts = packFonts(ctx);
    const bool particles = packParticles(ctx);
    const bool shaders = packShaders(ctx);
    return strings && sounds && sheets && fonts && particles && shaders;
}

// Constructing this constant at program start ties the name "ui" to packUi; no code here calls the
// step directly.
const PackStepRegistrar registrar("ui", packUi);

}  // namespace
}  // namespace pack
