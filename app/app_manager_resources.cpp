// Sprite-sheet sets, frame lists for frame animations and the skeletal-animation cache.

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_manager.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"
#include "platform/skeleton/atlas.h"
#include "platform/skeleton/skeleton_animation.h"
#include "platform/skeleton/skeleton_data.h"

namespace {

// The set numbers are the values callers pass as kind. Any other number has an empty sheet list
// and loads nothing.
constexpr int kCommonSet = 0;
constexpr int kMenuSet = 1;
constexpr int kBattleSet = 2;

std::string frameListOf(const std::string& sheet) { return sheet + ".plist"; }
// A sheet name yields a pair of files: "menu" gives menu.plist for the frames and menu.pvr.ccz for
// the texture.
std::string textureOf(const std::string& sheet) { return sheet + ".pvr.ccz"; }

}  // namespace

// The order of each list is the load order, and resourceCount is an index into it. The lists are
// static, so references to them remain valid across the asynchronous loads.
const std::vector<std::string>& AppManager::resourceSheets(int kind) {
    static const std::vector<std::string> kCommon = {"common", "option", "lang"};
    static const std::vector<std::string> kMenu = {"menu",      "attendance", "shop",         "road",
                                                   "tower_main", "stage",     "upgrade",      "stageback",
                                                   "monsterback", "char_menu", "worldmap_0"};
    static const std::vector<std::string> kBattle = {"boss_0", "boss_1", "boss_2", "boss_3", "boss_4", "char_0",
                                                     "char_1", "char_2", "char_3", "char_4", "game",   "map",
                                                     "tower_0", "tower_1", "effect", "result"};
    static const std::vector<std::string> kNone;
    switch (kind) {
        case kCommonSet: return kCommon;
        case kMenuSet: return kMenu;
        case kBattleSet: return kBattle;
        default: return kNone;
    }
}

// --- sprite-sheet sets -------------------------------------------------------------------------

void AppManager::loadResource(int kind) {
    // Completions still on their way belong to the load given up here.
    ++*resourceLoad_;
    // Kind and count are set before anything is requested, because the completion callback reads
    // both to find the sheet that is due.
    resourceKind = kind;
    resourceCount = 0;
    if (kind == kCommonSet) {
        // The common frame lists name their own textures.
        for (const std::string& sheet : resourceSheets(kCommonSet)) {
            // This set loads synchronously, so it is complete when loadResource returns.
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(frameListOf(sheet));
            ++resourceCount;
        }
    } else if (kind == kMenuSet || kind == kBattleSet) {
        loadNextSheet();
    }
}

// Requests the texture of the sheet at resourceCount. Its completion goes through
// pvrPlistImageAsyncCallback, which registers the frames, advances the count and calls back here,
// so one sheet is under way at a time until the index reaches the end of the list.
void AppManager::loadNextSheet() {
    const std::vector<std::string>& sheets = resourceSheets(resourceKind);
    if (resourceCount < 0 || static_cast<size_t>(resourceCount) >= sheets.size()) return;
    // The callback holds the load counter weakly, so it can tell that the manager is gone before
    // touching any member. Example: a menu load runs as number 7, then loadResource(2) raises the
    // counter to 8; a late menu texture still carries 7 and is ignored.
    const std::weak_ptr<uint64_t> load = resourceLoad_;
    const uint64_t number = *resourceLoad_;
    const int32_t sheet = resourceCount;
    engine::TextureCache::getInstance()->addImageAsync(
        textureOf(sheets[static_cast<size_t>(sheet)]), [this, load, number, sheet](engine::Texture2D* texture) {
            const std::shared_ptr<uint64_t> current = load.lock();
            // Gone with its manager, or a load that was given up: its texture is not for the
            // sheet that is now due.
            if (!current || *current != number || sheet != resourceCount) return;
            pvrPlistImageAsyncCallback(texture);
        });
}

void AppManager::pvrPlistImageAsyncCallback(engine::Texture2D* texture) {
    if (resourceKind != kMenuSet && resourceKind != kBattleSet) return;
    const std::vector<std::string>& sheets = resourceSheets(resourceKind);
    if (resourceCount < 0 || static_cast<size_t>(resourceCount) >= sheets.size()) return;
    // A texture that did not load blocks its set: the set never completes, and the loading
    // overlay gives up on it rather than open a screen without its pictures.
    if (!texture) return;
    const std::string& sheet = sheets[static_cast<size_t>(resourceCount)];
    // The loaded texture is passed in, so the frames are tied to it and not to a name inside the
    // frame list.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(frameListOf(sheet), texture);
    // The count must rise before the next request, or the same sheet would be asked for again.
    ++resourceCount;
    loadNextSheet();
}

bool AppManager::checkLoadResourceEnd() {
    // A kind without sheets has nothing to wait for and counts as finished. The menu set, with 11
    // sheets, is finished when the count reaches 11.
    if (resourceKind != kCommonSet && resourceKind != kMenuSet && resourceKind != kBattleSet) return true;
    return static_cast<size_t>(resourceCount) >= resourceSheets(resourceKind).size();
}

// --- frame lists -------------------------------------------------------------------------------

engine::RefVector<engine::SpriteFrame> AppManager::getAnimation(const char* pattern, int count, int first) {
    engine::RefVector<engine::SpriteFrame> frames;
    // The pattern is used as a printf format and must hold exactly one int conversion, such as
    // "run_%02d.png".
    if (!pattern || count <= 0) return frames;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // A kept answer is used only while the frame cache reports the generation it was collected in;
    // after a change the names are looked up again.
    const uint64_t generation = engine::SpriteFrameCache::getGeneration();
    auto kept = animationFrameCache.find(std::string_view(pattern));
    if (kept == animationFrameCache.end())
        kept = animationFrameCache.emplace(pattern, std::vector<AnimationFrames>()).first;
    std::vector<AnimationFrames>& answers = kept->second;
    auto answer = std::find_if(answers.begin(), answers.end(), [count, first](const AnimationFrames& a) {
        return a.count == count && a.first == first;
    });
    // A new answer starts out of date.
    if (answer == answers.end())
        answer = answers.insert(answers.end(), AnimationFrames{count, first, generation - 1, {}});
    if (answer->generation != generation) {
        answer->frames.clear();
        char name[256];
        // Counting in long long keeps first + count from overflowing an int. With "run_%02d.png",
        // count 3 and first 1, the names are run_01.png to run_03.png.
        for (long long i = first; i < static_cast<long long>(first) + count; ++i) {
            std::snprintf(name, sizeof name, pattern, static_cast<int>(i));
            // A name without a frame is skipped, so the list can be shorter than count.
            if (engine::SpriteFrame* frame = cache->getSpriteFrameByName(name)) answer->frames.push_back(frame);
        }
        answer->generation = generation;
    }
    // The caller receives a list of its own; changing it leaves the kept answer alone.
    for (engine::SpriteFrame* frame : answer->frames) frames.pushBack(frame);
    return frames;
}

// --- skeletal animations -----------------------------------------------------------------------

skeleton::SkeletonAnimation* AppManager::createWithFile(const char* jsonFile, const char* atlasFile, float scale) {
    if (!jsonFile || !atlasFile) return nullptr;
    // The key is the json file alone. The atlas file and scale take effect on the first call for
    // that file; later calls share the data made then, whatever they pass.
    auto cached = skeletonCache.find(jsonFile);
    if (cached == skeletonCache.end()) {
        skeleton::Atlas* atlas = skeleton::Atlas::createFromFile(atlasFile);
        if (!atlas) return nullptr;
        skeleton::SkeletonData* data = skeleton::SkeletonData::createFromFile(jsonFile, atlas, scale);
        if (!data) return nullptr;
        // References are taken only once both objects exist, so a failed load leaves neither cache
        // nor list changed and is tried again next time. The atlas is kept because the skeleton
        // data was built on it.
        atlas->retain();
        atlasList.push_back(atlas);
        data->retain();
        cached = skeletonCache.emplace(jsonFile, data).first;
    }
    return skeleton::SkeletonAnimation::createWithData(cached->second);
}

void AppManager::cleanupCache() {
    // Each release matches a retain in createWithFile. The data goes before the atlases it was
    // built on, and both containers are emptied so that no released pointer is handed out; the
    // next createWithFile loads from file again.
    for (auto& [file, data] : skeletonCache) data->release();
    skeletonCache.clear();
    for (skeleton::Atlas* atlas : atlasList) atlas->release();
    atlasList.clear();
}
