// Skeletal animations, from content/ui/skeletons/: each skeleton's JSON file and atlas go to
// spine/ as they are (the atlas's page images are listed in images.json).

#include <filesystem>

#include "tools/pack/pack_files.h"
#include "tools/pack/pack_step.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

// Sources without skeletons pack none.
bool packSkeletons(PackContext& ctx) {
    const fs::path dir = ctx.source / "ui" / "skeletons";
    if (!fs::is_directory(dir)) return true;
    bool ok = true;
    for (const auto& item : fs::directory_iterator(dir)) {
        const fs::path& file = item.path();
        if (file.extension() != ".json" && file.extension() != ".atlas") continue;
        ok = copyTree(ctx, file, ctx.out / "spine" / file.filename()) && ok;
    }
    return ok;
}

const PackStepRegistrar registrar("skeletons", packSkeletons);

}  // namespace
}  // namespace pack
