/*
 * Drives AppManager's sheet sets, frame animations and skeleton cache against small files written
 * into the fixture's content folder. A test writes frame lists and textures, calls loadResource
 * and then runs Director frames, because the queued sets advance one sheet per texture completion
 * on the main loop. Progress is read back through resourceCount and checkLoadResourceEnd, results
 * through the sprite frame and texture caches. Those two caches are process-wide, so the fixture
 * destroys them before and after each test. The animation and skeleton tests need no frames run:
 * they call the manager and compare its answers with the caches directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/app_manager.h"
#include "platform/engine/director.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"
#include "platform/skeleton/skeleton_animation.h"
#include "platform/skeleton/skeleton_data.h"
#include "tests/app/app_manager_fixture.h"

namespace {

using app_test::AppManagerTest;

// A frame list (format 2) with one 8 x 8 frame per name.
std::string frameList(const std::vector<std::string>& names, const std::string& textureFile = "") {
    // Names go into the XML unescaped, so they must not hold characters such as & or <.
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const std::string& name : names)
        xml += "<key>" + name +
               "</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>"
               "<key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>";
    xml += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>";
    // Without the key a list names no texture. The tests still expect its frames to be registered,
    // even where no texture file was written, as for option.plist in the common set.
    if (!textureFile.empty()) xml += "<key>textureFileName</key><string>" + textureFile + "</string>";
    return xml + "</dict></dict></plist>";
}

// The sheet name as prefix keeps frames of different sheets apart: "menu" gives "menu/a.webp", so
// finding that frame proves that menu's own list was registered.
std::string frameOf(const std::string& sheet) { return sheet + "/a.webp"; }

// Starts each test with empty sprite frame and texture caches and adds helpers that write whole
// sets, run frames and check the outcome.
struct AppManagerResourcesTest : AppManagerTest {
    void SetUp() override {
        AppManagerTest::SetUp();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
    }
    void TearDown() override {
        // Main-thread work still queued is dropped before the caches go, so a late texture
        // completion of this test cannot run during the frames of the next one.
        engine::Director::getInstance()->getScheduler()->discardMainThreadFunctions();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        // Drops the skeletons and atlases the manager has kept, before the base fixture tears
        // down.
        manager->cleanupCache();
        AppManagerTest::TearDown();
    }

    // Each sheet of the set gets a frame list with one frame; its texture file exists unless
    // listed as missing.
    void writeSet(int kind, const std::set<std::string>& missingTextures = {}) {
        // Takes the names from the manager itself, so the files follow its list. writeSet(1,
        // {"stage"}) writes eleven frame lists but ten textures: a missing texture never means a
        // missing list.
        for (const std::string& sheet : AppManager::resourceSheets(kind)) {
            content.write(sheet + ".plist", frameList({frameOf(sheet)}));
            if (!missingTextures.count(sheet)) content.write(sheet + ".pvr.ccz", "CCZ!packed");
        }
    }

    // Runs frames until `done` holds, giving the loader thread time; `eachFrame` sees every frame.
    static bool runFramesUntil(const std::function<bool()>& done, const std::function<void()>& eachFrame = {}) {
        // At most 3000 rounds with a sleep of at least 1 ms each, so a load that never ends fails
        // after some three seconds or more instead of hanging. The condition is first tested after
        // one frame, and eachFrame runs before it, so the finishing frame is observed too.
        for (int i = 0; i < 3000; ++i) {
            engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
            if (eachFrame) eachFrame();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Some frames more, for completions that should not come.
    static void settle() {
        // Twenty frames and at least 20 ms. This gives an unwanted completion the chance to show
        // itself; it cannot prove that none would come later.
        for (int i = 0; i < 20; ++i) {
            engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Gives null for a name that is not registered, which the tests use to show that a sheet was
    // not loaded.
    static engine::SpriteFrame* frame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    // Every sheet's frame is registered on that sheet's own texture.
    void expectFramesOnTheirOwnSheets(int kind) {
        // A failed ASSERT leaves only this helper, not the calling test, so the first sheet
        // without a frame or texture also ends the check of the sheets after it.
        for (const std::string& sheet : AppManager::resourceSheets(kind)) {
            SCOPED_TRACE(sheet);
            engine::SpriteFrame* registered = frame(frameOf(sheet));
            ASSERT_NE(registered, nullptr);
            ASSERT_NE(registered->getTexture(), nullptr);
            const std::string& key = registered->getTexture()->getKey();
            const std::string expected = sheet + ".pvr.ccz";
            // The cache may key a texture by the name asked for or by its full path, so both forms
            // are accepted. A frame put on a neighbouring sheet's texture matches neither.
            EXPECT_TRUE(key == expected || key == content.path() + expected) << key;
        }
    }
};

TEST_F(AppManagerResourcesTest, TheSetsNameTheirSheetsInLoadingOrder) {
    // The order matters as much as the names: the tests below translate resourceCount into a
    // position in these lists, such as 5 for "stage" in set 1.
    EXPECT_EQ(AppManager::resourceSheets(0), (std::vector<std::string>{"common", "option", "lang"}));
    EXPECT_EQ(AppManager::resourceSheets(1),
              (std::vector<std::string>{"menu", "attendance", "shop", "road", "tower_main", "stage", "upgrade",
                                        "stageback", "monsterback", "char_menu", "worldmap_0"}));
    EXPECT_EQ(AppManager::resourceSheets(2),
              (std::vector<std::string>{"boss_0", "boss_1", "boss_2", "boss_3", "boss_4", "char_0", "char_1",
                                        "char_2", "char_3", "char_4", "game", "map", "tower_0", "tower_1", "effect",
                                        "result"}));
    // The first kind past the known ones gives an empty list, which is what makes an unknown set
    // count as finished at once.
    EXPECT_TRUE(AppManager::resourceSheets(3).empty());
}

TEST_F(AppManagerResourcesTest, TheCommonSetIsRegisteredAtOnceWithTheTexturesItsListsName) {
    // The width of 16 identifies this texture later on. It is a .png named by the list's own
    // metadata, not the .pvr.ccz that the other sets use.
    content.write("common.png", engine_test::pngHeader(16, 8));
    content.write("common.plist", frameList({"common/ok.webp"}, "common.png"));
    content.write("option.plist", frameList({"option/on.webp"}));
    content.write("lang.plist", frameList({"lang/en.webp"}));
    manager->loadResource(0);
    // No frame has been run since the request, so this set has to be loaded within loadResource
    // itself.
    EXPECT_TRUE(manager->checkLoadResourceEnd());
    ASSERT_NE(frame("common/ok.webp"), nullptr);
    EXPECT_EQ(frame("common/ok.webp")->getTexture()->getPixelsWide(), 16u);
    EXPECT_NE(frame("option/on.webp"), nullptr);
    EXPECT_NE(frame("lang/en.webp"), nullptr);
}

TEST_F(AppManagerResourcesTest, TheBattleSetLoadsOneSheetAfterAnotherAndReportsOnlyWhenAllAreIn) {
    writeSet(2);
    manager->loadResource(2);
    // Asked before any frame has run, when no completion can have been handled yet.
    EXPECT_FALSE(manager->checkLoadResourceEnd());
    const std::vector<std::string>& sheets = AppManager::resourceSheets(2);

    int previous = 0;
    bool inOrder = true;
    const bool done = runFramesUntil([&] { return manager->checkLoadResourceEnd(); },
                                     [&] {
                                         // The count is also the index of the sheet now loading.
                                         // At 3, sheets 0 to 2 are registered and sheets[3] may
                                         // already have its texture, so the scan for early
                                         // requests starts at index 4.
                                         const int count = manager->resourceCount;
                                         // Between two frames the count may stand still or rise by
                                         // one. A step from 4 to 6 or back to 0 would mean that
                                         // completions were merged or the load restarted.
                                         if (count < previous || count > previous + 1) inOrder = false;
                                         previous = count;
                                         // Checked on every frame, so an end reported at 15 sheets
                                         // fails even though the wait would go on to succeed.
                                         EXPECT_EQ(manager->checkLoadResourceEnd(), count == 16);
                                         // Nothing of a later sheet is asked for before its turn.
                                         for (size_t j = static_cast<size_t>(count) + 1; j < sheets.size(); ++j)
                                             if (engine::TextureCache::getInstance()->getTextureForKey(
                                                     sheets[j] + ".pvr.ccz"))
                                                 inOrder = false;
                                     });
    ASSERT_TRUE(done);
    EXPECT_TRUE(inOrder) << "sheets must register one per completion, in order";
    EXPECT_EQ(manager->resourceCount, 16);
    expectFramesOnTheirOwnSheets(2);
}

TEST_F(AppManagerResourcesTest, ACompletionOfAGivenUpLoadRegistersNothing) {
    writeSet(1);
    writeSet(2);
    manager->loadResource(1);  // its first texture is on its way...
    manager->loadResource(2);  // ...when the battle set replaces it
    ASSERT_TRUE(runFramesUntil([&] { return manager->checkLoadResourceEnd(); }));
    // The menu texture of the replaced load may still arrive. If its completion were counted,
    // resourceCount would pass 16 or menu's frame would turn up.
    settle();
    EXPECT_EQ(manager->resourceKind, 2);
    EXPECT_EQ(manager->resourceCount, 16);
    expectFramesOnTheirOwnSheets(2);
    EXPECT_EQ(frame(frameOf("menu")), nullptr) << "the menu set was given up";

    // The same set asked for again part way through starts over and still ends with every sheet once.
    manager->loadResource(1);
    // Three of eleven sheets are in, so the repeated request interrupts a load that is really
    // under way.
    ASSERT_TRUE(runFramesUntil([&] { return manager->resourceCount >= 3; }));
    manager->loadResource(1);
    // The repeat has to reset the progress at once, before the next frame.
    EXPECT_FALSE(manager->checkLoadResourceEnd());
    ASSERT_TRUE(runFramesUntil([&] { return manager->checkLoadResourceEnd(); }));
    settle();
    // Eleven and not fourteen: the three sheets counted before the restart must not be added to
    // the new run.
    EXPECT_EQ(manager->resourceCount, 11);
    expectFramesOnTheirOwnSheets(1);
}

TEST_F(AppManagerResourcesTest, ATextureThatDoesNotLoadBlocksItsSet) {
    // "stage" is at index 5, behind menu, attendance, shop, road and tower_main, so the count can
    // reach 5 and no further.
    writeSet(1, {"stage"});
    std::remove((content.path() + "road.plist").c_str());  // a missing frame list only lacks its frames
    manager->loadResource(1);
    // Road counts among the five although its list is gone, since its texture does load. The
    // frames of tower_main, checked below, show that the load went past it.
    ASSERT_TRUE(runFramesUntil([&] { return manager->resourceCount == 5; }));
    settle();
    EXPECT_EQ(manager->resourceCount, 5) << "stuck at the sheet whose texture is missing";
    EXPECT_FALSE(manager->checkLoadResourceEnd());
    EXPECT_EQ(frame(frameOf("road")), nullptr);
    EXPECT_NE(frame(frameOf("tower_main")), nullptr);
    // The list of "stage" exists, yet its frames must wait for the texture. The sheets behind it
    // must not even have been requested.
    for (const char* later : {"stage", "upgrade", "worldmap_0"}) {
        SCOPED_TRACE(later);
        EXPECT_EQ(frame(frameOf(later)), nullptr);
        EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(std::string(later) + ".pvr.ccz"), nullptr);
    }

    // Once the texture is there, asking for the set again completes it.
    content.write("stage.pvr.ccz", "CCZ!packed");
    // The stuck load does not pick up the new file by itself; the set has to be requested anew.
    manager->loadResource(1);
    ASSERT_TRUE(runFramesUntil([&] { return manager->checkLoadResourceEnd(); }));
    EXPECT_NE(frame(frameOf("worldmap_0")), nullptr);
}

TEST_F(AppManagerResourcesTest, AnUnknownSetLoadsNothingAndCountsAsDone) {
    // Real files of another set lie ready, so a load started by mistake would have something to
    // register and be noticed.
    writeSet(1);
    manager->loadResource(7);
    EXPECT_TRUE(manager->checkLoadResourceEnd());
    settle();
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
    // With no set being loaded, a completion must leave the count at 0 even when it carries no
    // texture.
    manager->pvrPlistImageAsyncCallback(nullptr);  // a completion out of nowhere
    EXPECT_EQ(manager->resourceCount, 0);
}

TEST_F(AppManagerResourcesTest, AnAnimationTakesTheFramesTheCacheHasInOrder) {
    std::vector<std::string> names;
    for (int i = 1; i <= 8; ++i)
        if (i != 4) names.push_back("tower/bomb_ex" + std::to_string(i) + ".webp");
    content.write("tower.plist", frameList(names));
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tower.plist");

    // The arguments are pattern, how many numbers to try, and the first number. Here 1 to 8 are
    // tried and seven frames come back, so callers cannot take the count for the size of the
    // result.
    const auto frames = manager->getAnimation("tower/bomb_ex%d.webp", 8, 1);
    std::vector<std::string> got;
    for (engine::SpriteFrame* f : frames) got.push_back(f->getName());
    EXPECT_EQ(got, names) << "frame 4 is skipped";

    // Tries 6, 7 and 8, which all exist. The next call tries 9 and 10, which do not, and gets an
    // empty result rather than null entries.
    EXPECT_EQ(manager->getAnimation("tower/bomb_ex%d.webp", 3, 6).size(), 3u);
    EXPECT_EQ(manager->getAnimation("tower/bomb_ex%d.webp", 2, 9).size(), 0u);
    EXPECT_TRUE(manager->getAnimation("tower/none_%d.webp", 8, 1).empty());
    EXPECT_TRUE(manager->getAnimation("tower/bomb_ex%d.webp", 0, 1).empty());
    EXPECT_TRUE(manager->getAnimation(nullptr, 8, 1).empty());
}

// The answers are kept between calls, yet each follows the frames the cache has at the time.
TEST_F(AppManagerResourcesTest, AnAnimationAskedAgainFollowsTheFrameCache) {
    content.write("hit.plist", frameList({"hit1.webp", "hit2.webp", "hit3.webp"}));
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("hit.plist");
    // Goes through the manager on every call, so an answer it has kept is tested just like a fresh
    // one.
    const auto namesOf = [&](int count, int first) {
        std::vector<std::string> got;
        for (engine::SpriteFrame* f : manager->getAnimation("hit%d.webp", count, first)) got.push_back(f->getName());
        return got;
    };
    const std::vector<std::string> all{"hit1.webp", "hit2.webp", "hit3.webp"};
    EXPECT_EQ(namesOf(3, 1), all);
    // The same request twice in a row: the second may come from the kept answer and must not
    // differ.
    EXPECT_EQ(namesOf(3, 1), all);
    EXPECT_EQ(namesOf(2, 2), (std::vector<std::string>{"hit2.webp", "hit3.webp"}));
    // Compares the object and not only its name, which is what the replacement of hit2.webp
    // further down depends on.
    EXPECT_EQ(manager->getAnimation("hit%d.webp", 3, 1).at(1), cache->getSpriteFrameByName("hit2.webp"));

    cache->removeSpriteFrameByName("hit2.webp");
    // Both ranges asked for earlier contain hit2.webp, so both kept answers have to be given up,
    // not just the latest.
    EXPECT_EQ(namesOf(3, 1), (std::vector<std::string>{"hit1.webp", "hit3.webp"}));
    EXPECT_EQ(namesOf(2, 2), (std::vector<std::string>{"hit3.webp"}));

    // Back in the cache as a frame of its own.
    engine::SpriteFrame* again = engine::SpriteFrame::createWithTexture(
        cache->getSpriteFrameByName("hit1.webp")->getTexture(), engine::Rect(0, 0, 2, 2));
    cache->addSpriteFrame(again, "hit2.webp");
    // The new frame has the old name, so only the pointer tells it from a kept, outdated one.
    EXPECT_EQ(manager->getAnimation("hit%d.webp", 3, 1).at(1), again);

    // A cache made anew has none of them until the list is loaded again.
    engine::ReleasePool::instance().drain();
    engine::SpriteFrameCache::destroyInstance();
    // The earlier pointer is dead once the instance is destroyed, so it is fetched again before
    // use.
    cache = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(namesOf(3, 1).empty());
    cache->addSpriteFramesWithFile("hit.plist");
    EXPECT_EQ(namesOf(3, 1), all);
}

TEST_F(AppManagerResourcesTest, ASkeletonIsLoadedOnceAtTheScaleOfTheFirstRequest) {
    for (const char* ext : {"json", "atlas"}) {
        // Copied in binary mode so the bytes stay as they are, under a new name that the tests can
        // ask for.
        std::ifstream in(std::string(GRENDMOOR_TEST_DATA) + "/skeleton/knight." + ext, std::ios::binary);
        content.write(std::string("spine/reward.") + ext,
                      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    skeleton::SkeletonAnimation* first = manager->createWithFile("spine/reward.json", "spine/reward.atlas", 2.0f);
    ASSERT_NE(first, nullptr);
    skeleton::SkeletonAnimation* second = manager->createWithFile("spine/reward.json", "spine/reward.atlas", 0.5f);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getSkeletonData(), second->getSkeletonData());
    // The second request asked for 0.5 but shares the data built at 2.0. Whoever asks first fixes
    // the scale until the cache is cleaned.
    EXPECT_EQ(second->getSkeletonData()->getScale(), 2.0f);
    EXPECT_EQ(manager->skeletonCache.size(), 1u);
    EXPECT_EQ(manager->atlasList.size(), 1u);

    EXPECT_EQ(manager->createWithFile("spine/none.json", "spine/reward.atlas", 1.0f), nullptr);
    // Uses a skeleton name not requested before, because reward.json is already cached and might
    // be answered without looking at the atlas.
    EXPECT_EQ(manager->createWithFile("spine/reward2.json", "spine/none.atlas", 1.0f), nullptr);
    EXPECT_EQ(manager->createWithFile(nullptr, "spine/reward.atlas", 1.0f), nullptr);
    EXPECT_EQ(manager->skeletonCache.size(), 1u) << "failed loads are not cached";

    // Holds the node across the cleanup for the check that follows; the release at the end
    // balances it.
    first->retain();
    manager->cleanupCache();
    EXPECT_TRUE(manager->skeletonCache.empty());
    EXPECT_TRUE(manager->atlasList.empty());
    EXPECT_EQ(first->getSkeletonData()->getName(), "spine/reward.json") << "a node keeps its data";
    first->release();
}

}  // namespace
