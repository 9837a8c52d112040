/*
 * Drives the more-games screen inside a running director and checks its layout, its taps and where
 * it leads when it is left. The fixture points the writable path at a temporary directory.
 * catalogueReady writes the pictures there and hands the manager its JSON, after which the screen
 * is entered directly or through enterThroughFade. Results are read from the node tree, the
 * recorded Java calls, the audio call log, the running scene and the loading overlay. The logs and
 * the overlay keep their state between the rows of a table, so a test clears or replaces them
 * before the step it measures.
 */
#include "scenes/more_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/more_manager.h"
#include "app/safe_file_name.h"
#include "gamedata/event_data.h"
#include "gamedata/game_raw_data.h"
#include "platform/android/java_handlers.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/menu_item.h"
#include "platform/engine/transition.h"
#include "tests/platform/engine/file_fixtures.h"
#include "tests/scenes/front_end_fixture.h"
#include "tests/scenes/more_catalogue.h"

namespace {

using front_end_test::FrontEndTest;
using front_end_test::kFrame;

class MoreSceneTest : public FrontEndTest {
protected:
    // The base SetUp comes first because the lines after it use the manager it provides. The real
    // writable path is saved before it is replaced, and TearDown puts it back.
    void SetUp() override {
        FrontEndTest::SetUp();
        manager->soundLoad();
        if (manager->soundRegistry)
            for (auto& entry : *manager->soundRegistry) entry.second = true;
        android::JavaHandlers::instance().clearCalls();
        savedWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(downloads.path());
        freshOverlay();
    }
    // The manager is closed while the writable path still points at the temporary directory. The
    // path is restored before the base class tears down, so nothing after this test sees the
    // directory that goes away with the fixture.
    void TearDown() override {
        MoreManager::closeInstance();
        MoreManager::setImageCheckForTests(nullptr);
        engine::FileUtils::getInstance()->setWritablePath(savedWritable);
        FrontEndTest::TearDown();
        // The replaced overlays are released last, after the base class has torn the scenes down.
        // The current overlay is not in this list.
        for (LoadingLayer* old : oldOverlays) engine::safeRelease(old);
    }
    // The overlay took the menu's load; it forgets the id once the menu's sheets are in.
    bool menuAsked() const { return overlay->getLoadingId() == LoadingLayer::kMenuScreen || overlay->isLoaded(); }
    // Gives the manager an overlay that has not been asked for anything, since menuAsked would
    // stay true on one that already took the menu's load. The replaced overlay goes into
    // oldOverlays instead of being released at once. The retain keeps the new one alive when the
    // autorelease pool is drained.
    void freshOverlay() {
        oldOverlays.push_back(manager->loadingLayer);
        overlay = manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(overlay);
    }

    // The catalogue ready for layout kind 1 (4 rows of 3, the manager's default) or 0 (2 rows
    // of 6, as the Java side asks for a landscape list).
    void catalogueReady(int layout, const std::string& installed = "") {
        // Closing first makes getInstance build a new manager, so the layout kind and installed
        // packages of an earlier table row do not carry over.
        MoreManager::closeInstance();
        MoreManager* more = MoreManager::getInstance();
        if (!installed.empty()) more->addInstalledPackage(installed);
        std::string ext;
        if (layout == MoreScene::kLayoutRows) {
            // No server answers: only the layout kind and the picture suffix are taken.
            more->connect_cdn(VELO_OS_AOS, VELO_IMGTYPE_PNG, false, "com.own.game", "US", "http://127.0.0.1:1/none",
                              false);
            ext = ".png";
        }
        // The argument is evaluated before the call, so the pictures are on disk under their safe
        // names by the time the manager reads the JSON. The suffix must match the one connect_cdn
        // set, or the manager would look for other file names.
        more->setMoreJson(front_end_test::readyMoreCatalogue(downloads, ext));
        // A failing ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(more->isReady());
        ASSERT_EQ(more->getScreen(), layout == MoreScene::kLayoutRows ? VELO_SCREEN_ROW : VELO_SCREEN_COL);
    }

    // The screen behind its 0.5 s entry fade, the screens before it gone.
    MoreScene* enterThroughFade(bool fromTitle = false) {
        // An empty scene, one frame and a drained pool let go of the previous screen before the
        // flag below is set. This matters because a screen clears bLaunchFromTitle when it goes,
        // which would otherwise undo the new value.
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        run(kFrame);
        engine::ReleasePool::instance().drain();
        MoreScene::bLaunchFromTitle = fromTitle;
        engine::Scene* scene = MoreScene::scene();
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, scene));
        // One frame puts the transition on stage but leaves most of the 0.5 s fade to run. Callers
        // that need the entry finished run another 0.6 s.
        run(kFrame);
        return dynamic_cast<MoreScene*>(scene->getChildren().front());
    }

    // Searches depth first, the root included, and returns the first match or null. Visibility is
    // not looked at, so a hidden node is found too.
    static engine::Node* named(engine::Node* root, const std::string& name) {
        if (root->getName() == name) return root;
        for (engine::Node* child : root->getChildren())
            if (engine::Node* found = named(child, name)) return found;
        return nullptr;
    }
    // Returns the argument lists of the matching calls in the order they were made, counted from
    // the last clearCalls.
    static std::vector<std::vector<android::JavaArg>> javaCalls(const std::string& method) {
        std::vector<std::vector<android::JavaArg>> found;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls())
            if (call.methodName == method) found.push_back(call.args);
        return found;
    }
    // Each matching record adds 1 and any other adds 0. The count runs from the last clearCallLog,
    // not from the last tap.
    static int clickSounds() {
        int count = 0;
        for (const audio::CallRecord& call : audio::AudioEngine::getInstance()->getCallLog())
            count += call.operation == "playEffect" && call.file.find("btn_click") != std::string::npos;
        return count;
    }
    // Sends a full press and release through the view, so the key takes the engine's own route to
    // the listeners instead of a direct call of the handler.
    static void pressBack() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->handleKey(engine::KeyCode::KEY_BACK, true);
        view->handleKey(engine::KeyCode::KEY_BACK, false);
    }
    // While a transition runs, the running scene is the transition itself, so the scene it brings
    // in is examined instead. The answer is the type name of that scene's first child, or an empty
    // string when there is none.
    static std::string nextScreen() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (auto* fade = dynamic_cast<engine::TransitionScene*>(scene)) scene = fade->getInScene();
        if (!scene || scene->getChildren().empty()) return "";
        return scene->getChildren().front()->typeName();
    }

    engine_test::TempDir downloads;
    std::string savedWritable;
    // The overlay now installed in the manager, which is the one menuAsked reads.
    LoadingLayer* overlay = nullptr;
    std::vector<LoadingLayer*> oldOverlays;
};

// Positions are fractions of the 1280 x 720 screen, and the frame's centre lies half its scaled
// size further in. For the 4 x 3 layout, column 0 is at 0.047 x 1280 + 2 x 80 / 2 = 140.16 and row
// 0 at 0.164 x 720 + 2 x 100 / 2 = 218.08.
TEST_F(MoreSceneTest, LaysTheTwelveIconsOutByTheLayoutKindAtTheBackgroundsScale) {
    const struct {
        int layout;
        int rows, columns;
        float x0, y0, dx, dy, moreY;
    } cases[] = {
        {MoreScene::kLayoutRows, 2, 6, 0.03f, 0.25f, 0.159f, 0.285f, 0.027f},
        {MoreScene::kLayoutColumns, 4, 3, 0.047f, 0.164f, 0.328f, 0.179f, 0.02f},
    };
    const engine::Size frame = front_end_test::kMoreFrameSize;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        catalogueReady(c.layout);
        MoreScene* more = enter<MoreScene>(MoreScene::scene());
        ASSERT_NE(more, nullptr);
        ASSERT_FALSE(more->arePicturesMissing());
        const float s = 2.0f;  // the background is half the screen each way
        EXPECT_FLOAT_EQ(more->getScreenScale(), s);

        for (int row = 0; row < c.rows; ++row) {
            for (int column = 0; column < c.columns; ++column) {
                // Icons are numbered along a row first: in the 2 x 6 layout, row 1 and column 2
                // give icon 8.
                const int i = row * c.columns + column;
                SCOPED_TRACE(i);
                engine::Node* item = named(more, "more_icon_" + std::to_string(i));
                ASSERT_NE(item, nullptr);
                // The named node is the tappable item; the frame that carries the position and
                // scale is two levels above it.
                engine::Node* iconFrame = item->getParent()->getParent();
                EXPECT_NEAR(iconFrame->getPosition().x, 1280 * c.x0 + 1280 * c.dx * column + s * frame.width / 2, 0.01);
                EXPECT_NEAR(iconFrame->getPosition().y, 720 * c.y0 + 720 * c.dy * row + s * frame.height / 2, 0.01);
                EXPECT_FLOAT_EQ(iconFrame->getScale(), s);
                // The icon hangs from the frame's top edge.
                const engine::Vec2 top = item->convertToWorldSpace(
                    engine::Vec2(item->getContentSize().width / 2, item->getContentSize().height));
                const engine::Vec2 frameTop =
                    iconFrame->convertToWorldSpace(engine::Vec2(frame.width / 2, frame.height));
                EXPECT_NEAR(top.x, frameTop.x, 0.01);
                EXPECT_NEAR(top.y, frameTop.y, 0.01);
            }
        }
        // Twelve icons are numbered 0 to 11, so finding number 12 would mean one too many.
        EXPECT_EQ(named(more, "more_icon_12"), nullptr);
        // The last icon of the grid stays on the screen.
        const engine::Node* last = named(more, "more_icon_11")->getParent()->getParent();
        // In the 4 x 3 layout the last frame's centre is at x 979.84 and y 604.72, so its edges
        // reach 1059.84 and 704.72. The height leaves about 15 points to spare, which a larger row
        // step would soon use up.
        EXPECT_LE(last->getPosition().x + s * frame.width / 2, 1280.0f);
        EXPECT_LE(last->getPosition().y + s * frame.height / 2, 720.0f);

        const engine::Node* corner = named(more, "more_start_corner");
        ASSERT_NE(corner, nullptr);
        EXPECT_EQ(corner->getPosition(), engine::Vec2(1280.0f, 720.0f));
        EXPECT_EQ(corner->getAnchorPoint(), engine::Vec2(1.0f, 1.0f));
        const engine::Node* moreButton = named(more, "more_more");
        ASSERT_NE(moreButton, nullptr);
        EXPECT_NEAR(moreButton->getPosition().x, 1280 * c.x0, 0.01);
        EXPECT_NEAR(moreButton->getPosition().y, 720 * c.moreY, 0.01);
        const engine::Node* start = named(more, "more_start");
        ASSERT_NE(start, nullptr);
        const engine::Size startSize = front_end_test::kMoreStartSize;
        // The start button keeps the same margin from the right edge as the icons keep from the
        // left, and its position is its centre. In the 4 x 3 layout that is 1280 - 60.16 - 150 =
        // 1069.84.
        EXPECT_NEAR(start->getPosition().x, 1280 - 1280 * c.x0 - s * startSize.width / 2, 0.01);
        EXPECT_NEAR(start->getPosition().y, 720 * c.moreY + s * startSize.height / 2, 0.01);
        EXPECT_GT(start->getNumberOfRunningActions(), 0u) << "pulsing";
    }
}

TEST_F(MoreSceneTest, AnIconOpensItsStorePageOnlyForAWellFormedPackageAndMoreOpensTheMakersPage) {
    catalogueReady(MoreScene::kLayoutColumns, "com.other.game3");
    MoreScene* more = enter<MoreScene>(MoreScene::scene());
    ASSERT_NE(more, nullptr);
    run(0.1f);

    // The game reported installed shows dimmed with a badge; the others as they are.
    int dimmed = 0;
    for (int i = 0; i < MoreManager::kIconCount; ++i) {
        auto* item = dynamic_cast<engine::MenuItemSprite*>(named(more, "more_icon_" + std::to_string(i)));
        ASSERT_NE(item, nullptr);
        // Each item's user data points at the icon record of the catalogue. The test reads the
        // package from there and later overwrites it in the same place.
        const bool installed = static_cast<_IconInfo*>(item->getUserData())->package == "com.other.game3";
        EXPECT_EQ(item->getNormalImage()->getOpacity(), installed ? 75 : 255) << i;
        EXPECT_EQ(item->getChildrenCount(), installed ? 3u : 2u) << "the badge on the item " << i;
        dimmed += installed;
    }
    EXPECT_EQ(dimmed, 1);

    // A null package leaves the catalogue's own in place. That row must stay first, because the
    // later rows overwrite the package of the same icon and nothing puts it back.
    const struct {
        const char* package;
        bool opens;
    } cases[] = {{nullptr, true}, {"com.evil/../../x", false}, {"market://details?id=com.x", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package ? c.package : "the catalogue's");
        android::JavaHandlers::instance().clearCalls();
        auto* item = dynamic_cast<engine::MenuItem*>(named(more, "more_icon_4"));
        ASSERT_NE(item, nullptr);
        auto* icon = static_cast<_IconInfo*>(item->getUserData());
        ASSERT_NE(icon, nullptr);
        if (c.package) icon->package = c.package;
        const std::string package = icon->package;
        tap(item);
        const auto calls = javaCalls("cross_goMarketApp");
        // A refused package must make no call at all, so the count is checked before the arguments
        // are read. An accepted one passes the icon's index, 4, and then the package.
        ASSERT_EQ(calls.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            ASSERT_EQ(calls[0].size(), 2u);
            EXPECT_EQ(std::get<int32_t>(calls[0][0].value), 4);
            EXPECT_EQ(std::get<std::string>(calls[0][1].value), package);
            EXPECT_EQ(package.rfind("com.other.game", 0), 0u);
        }
    }

    android::JavaHandlers::instance().clearCalls();
    tap(named(more, "more_more"));
    EXPECT_EQ(javaCalls("goGoogleVelotan").size(), 1u);
    // The audio log is not cleared in this test, so a count of 1 also shows that the four icon
    // taps before it played no click.
    EXPECT_EQ(clickSounds(), 1);
    EXPECT_TRUE(more->keyListener->isEnabled()) << "the screen stays";
}

// The story comes next only when the launch was from the title and the story is still due; the
// rows with just one of the two expect the menu. Taps play the click sound and Back does not.
TEST_F(MoreSceneTest, StartOrBackLeavesOnceForTheStoryFromTheTitleElseForTheMenu) {
    enum class Way { Start, Corner, Back, BackDuringEntry };
    const struct {
        const char* what;
        Way way;
        bool fromTitle;
        bool storyDue;
        const char* next;  // "" for the menu through the loading overlay
        int sounds;
    } cases[] = {
        {"start from the title, the story due", Way::Start, true, true, "EventScene", 1},
        {"corner start from the title, the story seen", Way::Corner, true, false, "", 1},
        {"start from the menu, the story due", Way::Start, false, true, "", 1},
        {"Back from the title, the story due", Way::Back, true, true, "EventScene", 0},
        {"Back from the menu", Way::Back, false, false, "", 0},
        {"Back during the entry fade", Way::BackDuringEntry, false, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        catalogueReady(MoreScene::kLayoutColumns);
        manager->eventIndex = 0;
        // The second argument marks the event as ended, so it is the opposite of the story being
        // due. The assertion after it confirms that the manager sees it that way.
        manager->setEventEnd(0, !c.storyDue);
        ASSERT_EQ(manager->checkEventShow(0), c.storyDue);
        freshOverlay();
        audio::AudioEngine::getInstance()->clearCallLog();

        MoreScene* more = enterThroughFade(c.fromTitle);
        ASSERT_NE(more, nullptr);
        // Holds the screen past its replacement so that its key listener can still be read
        // afterwards. The release further down must come before the check that the flag is
        // cleared, since the flag goes with the screen.
        more->retain();
        if (c.way != Way::BackDuringEntry) run(0.6f);
        // Twice each: the second does nothing, Back reaching the screen through both its
        // keyboard listeners included.
        for (int twice = 0; twice < 2; ++twice) {
            if (c.way == Way::Start) tap(named(more, "more_start"));
            if (c.way == Way::Corner) tap(named(more, "more_start_corner"));
            if (c.way == Way::Back) pressBack();
            // The engine hears no keys during a transition; the handler itself is ready.
            if (c.way == Way::BackDuringEntry) back(more);
        }
        // A disabled key listener shows that the screen has begun to leave. The sound count is 1,
        // not 2, for a button tapped twice, because the second tap was ignored.
        EXPECT_FALSE(more->keyListener->isEnabled());
        EXPECT_EQ(clickSounds(), c.sounds);
        run(kFrame);
        if (std::string(c.next).empty()) {
            EXPECT_TRUE(menuAsked());
        } else {
            EXPECT_FALSE(menuAsked());
            EXPECT_EQ(nextScreen(), c.next);
        }
        // Moves to an empty scene and runs past any fade still in progress, so that the release
        // and the drain after it can let the screen go.
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        run(0.6f);
        more->release();
        engine::ReleasePool::instance().drain();
        EXPECT_FALSE(MoreScene::bLaunchFromTitle) << "cleared with the screen";
    }
}

TEST_F(MoreSceneTest, AScreenWhosePicturesNoLongerLoadGoesToTheMenu) {
    const struct {
        const char* what;
        const char* removed;  // the downloaded picture taken away after the catalogue was ready
    } cases[] = {{"the background", "BG_IMG_URL_COL"}, {"the icon frame", "ICONBACK_IMG_URL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        catalogueReady(MoreScene::kLayoutColumns);
        ASSERT_TRUE(removeWritableFileBySafeName(c.removed));
        freshOverlay();
        // The story is due and the launch is from the title, which would normally lead to the
        // story. With a picture missing, the menu is expected all the same.
        manager->setEventEnd(0, false);
        MoreScene* more = enterThroughFade(true);
        ASSERT_NE(more, nullptr);
        EXPECT_TRUE(more->arePicturesMissing());
        EXPECT_FALSE(menuAsked()) << "not over a screen fading in";
        run(0.6f);
        EXPECT_TRUE(menuAsked());
        EXPECT_FALSE(more->keyListener->isEnabled());
    }
}

}  // namespace
