// grendmoor_pack CONTENT_SOURCES OUT_DIR
// Packs the readable sample content into the files the game reads. Exits non-zero, listing every
// problem, when any source is missing or malformed.

#include <cstdio>
#include <filesystem>

#include "tools/pack/pack_step.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CONTENT_SOURCES OUT_DIR\n", argv[0]);
        return 2;
    }
    pack::PackContext ctx;
    ctx.source = argv[1];
    ctx.out = argv[2];
    if (!std::filesystem::is_directory(ctx.source)) {
        std::fprintf(stderr, "grendmoor_pack: no content sources at %s\n", argv[1]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(ctx.out, ec);
    const bool ok = pack::runPackSteps(ctx);
    for (const std::string& error : ctx.errors) std::fprintf(stderr, "grendmoor_pack: %s\n", error.c_str());
    return ok ? 0 : 1;
}
