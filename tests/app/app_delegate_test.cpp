/*
 * Checks how the app starts, pauses, resizes and shuts down, along with the rules for language,
 * texture size and device ids. The rules are called directly. Launches run in a process of their
 * own, because the manager, director and delegate exist once per process and would carry state
 * from one test to the next. A launch test first writes its files and settings, then answers the
 * Java calls, then launches, and reports through Checks what it finds. The answers have to be
 * registered before the launch, since start-up acts on the language and the country.
 */
#include "app/app_delegate.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/cross_manager.h"
#include "app/device_id.h"
#include "app/gdpr_manager.h"
#include "app/save_data.h"
#include "app/save_info_data.h"
#include "kit/vl_layer.h"
#include "platform/android/app_glue.h"
#include "platform/android/java_handlers.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/application.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"
#include "tests/app/app_manager_fixture.h"

namespace {

using app_test::AppDirsTest;
using app_test::Checks;

// --- pure rules ------------------------------------------------------------------------------

TEST(AppDelegateRulesTest, LanguageDirectoryFollowsTheFirstMatchingCode) {
    // The rows cover the less obvious rules: case does not matter ("KO"), Chinese is split by
    // region or script with plain "zh" going to zh_cn, and Indonesian comes under both its old
    // code "in" and its new one "id". An unsupported language, an empty text and a lone "k" end in
    // English.
    const struct {
        const char* language;
        const char* directory;
    } cases[] = {
        {"ko_KR", "gfx/game/kor"},     {"KO", "gfx/game/kor"},          {"ja_JP", "gfx/game/ja"},
        {"zh_TW", "gfx/game/zh_tw"},   {"zh_HK", "gfx/game/zh_tw"},     {"zh-Hant-TW", "gfx/game/zh_tw"},
        {"zh-HK", "gfx/game/zh_tw"},   {"zh_CN", "gfx/game/zh_cn"},     {"zh-Hans-CN", "gfx/game/zh_cn"},
        {"zh_SG", "gfx/game/zh_cn"},   {"zh", "gfx/game/zh_cn"},        {"es_MX", "gfx/game/es"},
        {"ru", "gfx/game/ru"},         {"pt_BR", "gfx/game/pt"},        {"de_AT", "gfx/game/de"},
        {"fr", "gfx/game/fr"},         {"it", "gfx/game/it"},           {"th_TH", "gfx/game/th"},
        {"in_ID", "gfx/game/in"},      {"id", "gfx/game/in"},           {"vi", "gfx/game/vi"},
        {"hi_IN", "gfx/game/hi"},      {"tr", "gfx/game/tr"},           {"en_GB", "gfx/game/en"},
        {"nl", "gfx/game/en"},         {"", "gfx/game/en"},             {"k", "gfx/game/en"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(AppDelegate::languageDirectory(c.language), c.directory) << "language '" << c.language << "'";
}

// The limits are inclusive, and both sides have to fit: 854 x 480 fails by its width alone and 800
// x 600 by its height alone.
TEST(AppDelegateRulesTest, OnlyFramesUpTo800By480GetSmallTextures) {
    EXPECT_TRUE(AppDelegate::usesSmallTextures({800.0f, 480.0f}));
    EXPECT_TRUE(AppDelegate::usesSmallTextures({480.0f, 320.0f}));
    EXPECT_FALSE(AppDelegate::usesSmallTextures({854.0f, 480.0f}));
    EXPECT_FALSE(AppDelegate::usesSmallTextures({800.0f, 600.0f}));
    EXPECT_FALSE(AppDelegate::usesSmallTextures({1280.0f, 720.0f}));
}

TEST(DeviceIdTest, IsTheTailOfARandomUuidText) {
    // The text takes 36 characters and an end mark, so 64 leaves room.
    char uuid[64] = {};
    ASSERT_EQ(makeRandomUuid(uuid), 1);
    const std::string text(uuid);
    ASSERT_EQ(text.size(), 36u);
    for (size_t i = 0; i < text.size(); ++i) {
        // The dashes split the text into groups of 8, 4, 4, 4 and 12 characters; the other places
        // must hold hex digits, with letters in upper case.
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(text[i], '-') << text;
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(text[i])) && !std::islower(static_cast<unsigned char>(text[i])))
                << text;
    }
    // The id is the last 16 of the 36 characters, so it starts at place 20. The dash at place 23
    // of the full text therefore lands at 23 - 20 = 3.
    const std::string a = makeDeviceId();
    const std::string b = makeDeviceId();
    EXPECT_EQ(a.size(), 16u);
    EXPECT_EQ(a[3], '-');
    // Made within the same second, yet different: the bits do not come from the clock.
    EXPECT_NE(a, b);
}

// --- the launch, in a process of its own (the manager is made once per process) --------------

// A main layer that counts the pause and resume hooks.
struct CountingLayer : VlLayer {
    void onPause() override { ++pauses; }
    void onResume() override { ++resumes; }
    int pauses = 0;
    int resumes = 0;
};

// Drives the director by hand with a fixed step, so a test does not depend on the clock or on a
// display.
void frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(dt);
}

// The type of the first screen: the running scene's first child.
std::string firstScreen() {
    // An empty name stands for no screen at all, which makes a comparison fail with a message
    // instead of reading through a null scene.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildrenCount() == 0) return "";
    return scene->getChildren().at(0)->typeName();
}

// The search paths relative to the content root, in lookup order.
std::vector<std::string> searchPaths(const std::string& root) {
    std::vector<std::string> relative;
    // rfind with start 0 can match at the very beginning only, so it is a prefix test. A path
    // outside the root is kept whole and so shows up in a comparison.
    for (const std::string& path : engine::FileUtils::getInstance()->getSearchPaths())
        relative.push_back(path.rfind(root, 0) == 0 ? path.substr(root.size()) : path);
    return relative;
}

// Has to run before launch. The texts are copied into strings that the handlers hold themselves,
// so they do not depend on the caller's pointers later on.
void answerJava(const char* language, const char* country) {
    android::JavaHandlers& java = android::JavaHandlers::instance();
    const std::string lang = language;
    const std::string ctry = country;
    java.set("com/velotan/util/JniMethods", "getLanguage", "()Ljava/lang/String;",
             [lang](const std::vector<android::JavaArg>&) { return lang; });
    java.set(GdprManager::kJavaClass, "gdpr_getCountry", "()Ljava/lang/String;",
             [ctry](const std::vector<android::JavaArg>&) { return ctry; });
}

// What the phone does: load the library, then start the renderer on a surface of that size.
void launch(int width, int height) {
    // The order matters: loading the library creates the delegate, and the surface then launches
    // it. One frame is run before the tests look at the result.
    android::loadLibrary();
    android::surfaceCreated(width, height);
    frames(1);
}

// The base class supplies the content and writable directories that the tests fill and read.
struct AppDelegateTest : AppDirsTest {};

// The surface is 800 x 480, the largest that still gets small textures, so this launch covers the
// small branch; the other launches use 1280 x 720 and cover the large one.
TEST_F(AppDelegateTest, FirstLaunchSetsTheEngineUpCreatesTheIdentityAndSaveAndShowsTheLogo) {
    const std::string root = content.path();
    const std::string writablePath = writable.path();
    APP_EXPECT_IN_FRESH_PROCESS(([root, writablePath](Checks& checks) {
        answerJava("en_US", "US");
        // Read between the registration of the answers and the launch, so a flag left set
        // beforehand cannot pass for a finished start-up.
        checks.expect(!g_bAppInitEnd, "not launched at library load");
        launch(800, 480);
        engine::Director* director = engine::Director::getInstance();
        engine::GLView* view = director->getOpenGLView();
        checks.expect(view && view->getFrameSize().width == 800.0f && view->getFrameSize().height == 480.0f,
                      "the view has the surface's size");
        // The checks below read through view. The failure has been recorded above, so leaving here
        // loses nothing but a crash.
        if (!view) return;
        checks.expect(g_bAppInitEnd, "start-up finished");
        checks.expect(director->getProjection() == engine::Director::Projection::TwoD, "2D projection");
        checks.expect(director->getAnimationInterval() == 1.0f / 60.0f, "60 frames a second");
        checks.expect(engine::TextureCache::getInstance()->packedTextureKey() == AppDelegate::packedTextureKey(),
                      "packed-texture key handed over");
        checks.expect(AppDelegate::packedTextureKey() != std::array<uint32_t, 4>{}, "the build has a key");
        checks.expect(engine::Texture2D::getDefaultAlphaPixelFormat() == engine::Texture2D::PixelFormat::RGBA4444,
                      "small frame: 16-bit textures");
        checks.expect(engine::Texture2D::getPVRImagesHavePremultipliedAlpha(), "packed images premultiplied");
        // With EXACT_FIT each axis is scaled by itself: here 800 / 1280 = 0.625 across and 480 /
        // 720 = 0.667 up, so the picture is slightly squeezed rather than cut or framed.
        checks.expect(view->getDesignResolutionSize().width == 1280.0f &&
                          view->getDesignResolutionSize().height == 720.0f &&
                          view->getResolutionPolicy() == engine::ResolutionPolicy::EXACT_FIT,
                      "1280 x 720 stretched to fit");
        checks.expect(director->getContentScaleFactor() == 1.0f, "content scale 1");
        const engine::GLContextAttrs attrs = engine::Application::getGLContextAttrs();
        checks.expect(attrs.redBits == 8 && attrs.alphaBits == 8 && attrs.depthBits == 24 && attrs.stencilBits == 8 &&
                          attrs.multisamplingCount == 0,
                      "surface attributes");
        // The order decides which file wins: one in the small directory is found before one of the
        // same name in the language directory. The size is tested first, so the two reads stay in
        // range.
        const std::vector<std::string> paths = searchPaths(root);
        checks.expect(paths.size() >= 2 && paths[0] == "gfx/game/small/" && paths[1] == "gfx/game/en/",
                      "resolution directory, then English");

        AppManager* manager = AppManager::sharedAppManager();
        checks.expect(manager != nullptr, "the manager exists");
        if (!manager) return;
        checks.expect(manager->getPlayCnt() == 1, "first launch counted");
        // The id is read from the settings store and not from the manager, which shows that it was
        // saved for the next launch. The length is tested before the fourth character is read.
        const std::string uuid = engine::SettingsStore::getInstance()->getStringForKey("UUID");
        checks.expect(uuid.size() == 16 && uuid[3] == '-', "a 16-character device id: " + uuid);
        checks.expect(manager->getStageOpenOn(), "stage opening shown");
        checks.expect(manager->saveIndex == 0 && manager->saveName == "local", "slot 0 named local");

        // The file holds encoded bytes. decBytes works in place on the string's own buffer, and
        // just then can setData parse the text.
        std::string info = engine::FileUtils::getInstance()->getStringFromFile(writablePath + "vlsi.sav");
        AppManager::decBytes(info.data(), info.size());
        SaveInfoData stored;
        checks.expect(stored.setData(info) && stored.getUserName(0) == "local" && stored.getAppData(0, 0) == 1.0f &&
                          stored.getAppData(0, 1) == 0.0f,
                      "save-info file: one slot, named local, current 0");
        std::string save = engine::FileUtils::getInstance()->getStringFromFile(writablePath + "vlsave0.sav");
        AppManager::decBytes(save.data(), save.size());
        SaveData fresh;
        // An absent file reads as an empty text, so that is ruled out before parsing.
        checks.expect(!save.empty() && fresh.setData(save), "the fresh save was written");
        checks.expect(firstScreen() == "Logo", "the logo runs first, not " + firstScreen());
    }));
}

// Two launches on the same directories: the first finds a readable save, the second finds the save
// and its backup spoiled. In both cases the launch must go through to the logo.
TEST_F(AppDelegateTest, LaterLaunchKeepsTheIdentityAndReadsTheSaveOrReplacesAnUnreadableOne) {
    engine::SettingsStore* settings = engine::SettingsStore::getInstance();
    // The launch adds one to the stored count, which is why 5 is expected below.
    settings->setIntegerForKey("plcnt", 4);
    settings->setStringForKey("UUID", "ABC-0123456789AB");
    // Written out before the new process starts, so the launch finds the values in the store.
    settings->flush();
    {
        SaveData save;
        save.setFileVersion(3);
        // The index marks the save, so the launch can be seen to have taken this one.
        save.setSaveIdx(9);
        std::string bytes = save.toJsonStr();
        // Encoded in the way the app expects, the reverse of the decBytes calls in these tests;
        // plain text would count as unreadable.
        AppManager::encBytes(bytes.data(), bytes.size());
        writable.write("vlsave0.sav", bytes);
    }
    APP_EXPECT_IN_FRESH_PROCESS(([](Checks& checks) {
        answerJava("en", "US");
        launch(1280, 720);
        AppManager* manager = AppManager::sharedAppManager();
        checks.expect(manager && manager->getPlayCnt() == 5, "launch counted");
        if (!manager) return;
        checks.expect(manager->getUUID() == "ABC-0123456789AB", "identity kept");
        // The check asks for at least 9, so a launch that itself counts the index up still passes.
        checks.expect(manager->saveData->getSaveIdx() >= 9, "the stored save is in use");
        checks.expect(engine::Texture2D::getDefaultAlphaPixelFormat() == engine::Texture2D::PixelFormat::RGBA8888,
                      "a large frame keeps 32-bit textures");
        checks.expect(firstScreen() == "Logo", "logo");
    }));

    writable.write("vlsave0.sav", "not a save");
    // The backup is spoiled too, so the launch cannot fall back on it and has to make a new save.
    writable.write("vlsave0.sav.bak", "nor this");
    APP_EXPECT_IN_FRESH_PROCESS(([this](Checks& checks) {
        answerJava("en", "US");
        launch(1280, 720);
        // Read inside the launched process, after start-up has had its chance to write the file
        // again.
        std::string save = writable.read("vlsave0.sav");
        AppManager::decBytes(save.data(), save.size());
        SaveData stored;
        checks.expect(stored.setData(save), "a fresh save replaced the unreadable one");
        checks.expect(g_bAppInitEnd && firstScreen() == "Logo", "the launch went on");
    }));
}

// The screens come in a fixed order of precedence: agreement, then consent, then logo. The British
// case has no agreement and still goes straight to consent, and the Japanese one straight to the
// logo, so the agreement is asked of Korean players alone.
TEST_F(AppDelegateTest, FirstSceneIsAgreementThenConsentThenLogo) {
    const struct {
        const char* language;
        const char* country;
        bool agreed;
        const char* screen;
    } cases[] = {
        // Korean without agreement: the agreement screen even where consent would be asked.
        {"ko_KR", "DE", false, "AgreeScene"},
        {"ko_KR", "DE", true, "GdprScene"},
        {"en_GB", "GB", false, "GdprScene"},
        {"ko_KR", "KR", true, "Logo"},
        {"ja_JP", "JP", false, "Logo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.country);
        // Each case begins with a new store and writes its own answer, true or false, so the
        // result does not rest on the case before.
        engine::SettingsStore::destroyInstance();
        engine::SettingsStore::getInstance()->setBoolForKey("agree", c.agreed);
        engine::SettingsStore::getInstance()->flush();
        // Gives the app a name to hand over. Without one, the check at the end could not tell a
        // name that was held back from a name that was empty.
        content.write("raw/gm_string_e.xml", app_test::stringPlist({{"appname", "Grendmoor"}}));
        // c is captured by reference, which holds because the process is done before the loop
        // moves on.
        APP_EXPECT_IN_FRESH_PROCESS(([&c](Checks& checks) {
            answerJava(c.language, c.country);
            launch(1280, 720);
            checks.expect(firstScreen() == c.screen, "first screen " + firstScreen());
            checks.expect(g_bAppInitEnd, "start-up finished");
            GdprManager* gdpr = GdprManager::getInstance();
            // Covers just the two European countries in the table; a new case from another one has
            // to be added here as well.
            const bool eu = std::string(c.country) == "DE" || std::string(c.country) == "GB";
            // The consent decision ran in every case, before the screen was chosen.
            checks.expect(gdpr->needConsent == eu, "consent decided");
            const bool handedAppname = std::string(c.screen) != "AgreeScene";
            // The ! binds before the ==, so this compares "a name is there" with "a name is
            // expected" and fails in either direction: a name handed over too early, or one not
            // handed over at all.
            checks.expect(!CrossManager::getInstance()->getNotiOnKoreanAppname().empty() == handedAppname,
                          "app name handed to the cross-promotion manager only past the agreement");
        }));
    }
}

// Pausing stops everything at once, but coming back happens in two parts: the resume hook restarts
// the engine and tells the layer, while music, effects and the paused flag stay as they are until
// the sound is resumed separately.
TEST_F(AppDelegateTest, BackgroundPausesEngineAndSoundAndForegroundLeavesTheMusicToJava) {
    content.write("bgm/menu.ogg", "ogg");
    content.write("sfx/click.ogg", "ogg");
    APP_EXPECT_IN_FRESH_PROCESS(([](Checks& checks) {
        answerJava("en", "US");
        launch(1280, 720);
        AppManager* manager = AppManager::sharedAppManager();
        // The lambda returns nothing, so this records the failure and leaves in one statement.
        if (!manager) return checks.expect(false, "manager");
        auto* screen = engine::createAutoreleasedWith<CountingLayer>([](CountingLayer* l) { return l->init(); });
        // The layer is autoreleased, and the counters are read after the manager has been using
        // it. The test's own hold keeps it alive until the release at the end.
        screen->retain();
        manager->setMainLayer(screen);
        audio::AudioEngine* audio = audio::AudioEngine::getInstance();
        audio->playBackgroundMusic("bgm/menu.ogg", true);
        // Looped, so the effect has not run out by the time its state is checked.
        const unsigned effect = audio->playEffect("sfx/click.ogg", true);

        engine::Director* director = engine::Director::getInstance();
        android::pause();
        checks.expect(g_pauseApp, "paused flag set");
        checks.expect(director->isPaused() && !director->isAnimating(), "engine paused and not drawing");
        checks.expect(audio->isBackgroundMusicPaused(), "music paused");
        const audio::EffectState* state = audio->findEffect(effect);
        checks.expect(state && state->paused, "effects paused");
        checks.expect(screen->pauses == 1, "main layer told");
        // A second pause without a resume between them must not reach the layer again, so its
        // count stays at 1 and later matches the single resume.
        android::pause();
        checks.expect(screen->pauses == 1, "a repeated pause is one pause");

        android::resume();
        checks.expect(!director->isPaused() && director->isAnimating(), "engine running again");
        checks.expect(screen->resumes == 1, "main layer told of the return");
        checks.expect(audio->isBackgroundMusicPaused(), "the music waits for the Java side");
        // Looked up afresh, so the check does not lean on a pointer taken before the resume.
        state = audio->findEffect(effect);
        checks.expect(state && state->paused, "effects stay paused");
        checks.expect(g_pauseApp, "still waiting for the sound resume");

        // The manager lets go of the layer before the test gives up its hold, so it is not left
        // pointing at a deleted one.
        manager->setMainLayer(nullptr);
        screen->release();
    }));
}

TEST_F(AppDelegateTest, ScreenSizeChangeResizesTheFrameAndKeepsThePolicy) {
    APP_EXPECT_IN_FRESH_PROCESS(([](Checks& checks) {
        answerJava("en", "US");
        launch(1280, 720);
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        if (!view) return checks.expect(false, "view");
        // The rows run one after another on the same view, so each expects what the earlier ones
        // left: the two rejected sizes still show the 1280 x 720 of the launch.
        const struct {
            int width;
            int height;
            float frameWidth;
            float frameHeight;
        } cases[] = {
            {0, 600, 1280.0f, 720.0f},     // nothing below 1 pixel
            {1920, -1, 1280.0f, 720.0f},
            {1920, 1080, 1920.0f, 1080.0f},
            {1920, 1080, 1920.0f, 1080.0f},  // same size: nothing
        };
        for (const auto& c : cases) {
            android::surfaceChanged(c.width, c.height);
            checks.expect(view->getFrameSize().width == c.frameWidth && view->getFrameSize().height == c.frameHeight,
                          "frame after " + std::to_string(c.width) + "x" + std::to_string(c.height));
            checks.expect(view->getDesignResolutionSize().width == 1280.0f &&
                              view->getResolutionPolicy() == engine::ResolutionPolicy::EXACT_FIT,
                          "design resolution kept");
        }
        // A policy other than the launch's own is needed here. With EXACT_FIT one could not tell
        // keeping the policy from setting the default again.
        view->setDesignResolutionSize(1280.0f, 720.0f, engine::ResolutionPolicy::SHOW_ALL);
        android::surfaceChanged(1000, 700);
        checks.expect(view->getFrameSize().width == 1000.0f && view->getResolutionPolicy() ==
                                                                     engine::ResolutionPolicy::SHOW_ALL,
                      "the view's own policy stays");
    }));
}

// No launch here: the delegate and the view are made by hand, because a launch would already have
// given the view its policy.
TEST_F(AppDelegateTest, ScreenSizeChangeWithoutAPolicyStretches) {
    APP_EXPECT_IN_FRESH_PROCESS(([](Checks& checks) {
        AppDelegate delegate;
        delegate.applicationScreenSizeChanged(1024, 768);  // no view: nothing
        // Created without a design resolution, which is the state that makes the delegate supply
        // 1280 x 720 and EXACT_FIT itself.
        engine::GLView* view = engine::GLView::createWithRect("test", engine::Rect(0, 0, 800, 600));
        engine::Director::getInstance()->setOpenGLView(view);
        delegate.applicationScreenSizeChanged(1024, 768);
        checks.expect(view->getFrameSize().width == 1024.0f && view->getDesignResolutionSize().width == 1280.0f &&
                          view->getResolutionPolicy() == engine::ResolutionPolicy::EXACT_FIT,
                      "stretch-to-fit when the view had none");
        // The delegate's shutdown runs at the end of the scope in a process of its own.
    }));
}

TEST_F(AppDelegateTest, UnloadShutsDownInOrder) {
    content.write("bgm/menu.ogg", "ogg");
    APP_EXPECT_IN_FRESH_PROCESS(([](Checks& checks) {
        answerJava("en", "US");
        launch(1280, 720);
        GdprManager* gdpr = GdprManager::getInstance();
        // The test's own hold keeps the object readable after shutdown. The count is then 2, one
        // for the singleton and one for the test, and it has to drop to 1 when the app lets go.
        gdpr->retain();
        audio::AudioEngine::getInstance()->playBackgroundMusic("bgm/menu.ogg", true);
        // Without this flag a hook that was never called would go unnoticed, as its checks would
        // simply not run.
        bool hookRan = false;
        // Capturing by reference works because unloadLibrary runs the hook while this scope is
        // still open.
        engine::Director::getInstance()->addEndHook([&] {
            hookRan = true;
            // Before the director ends: manager purged, audio engine ended; the consent
            // manager still held.
            checks.expect(AppManager::sharedAppManager() == nullptr, "manager purged before the director ends");
            // Music was started above, so an engine with nothing started and an empty call log
            // shows that it had been ended by now.
            checks.expect(!audio::AudioEngine::getInstance()->isBackgroundMusicStarted() &&
                              audio::AudioEngine::getInstance()->getCallLog().empty(),
                          "audio engine ended before the director");
            checks.expect(gdpr->getReferenceCount() == 2, "consent manager released after the director");
        });
        android::unloadLibrary();
        checks.expect(hookRan && engine::Director::getInstance()->hasEnded(), "director ended");
        checks.expect(gdpr->getReferenceCount() == 1, "consent manager released");
        checks.expect(engine::Application::getInstance() == nullptr && !applicationHolder(), "delegate deleted");
        gdpr->release();
    }));
}

// What decides is whether the delegate has launched. Two loads before the surface exists leave the
// second delegate in place; a third load after the launch must change nothing.
TEST_F(AppDelegateTest, SecondAppInitHookReplacesAnUnlaunchedDelegateAndKeepsARunningOne) {
    APP_EXPECT_IN_FRESH_PROCESS(([](Checks& checks) {
        answerJava("en", "US");
        android::loadLibrary();
        AppDelegate* first = applicationHolder().get();
        android::loadLibrary();
        AppDelegate* second = applicationHolder().get();
        checks.expect(first && second && first != second, "an unlaunched delegate is replaced");
        // The holder and the engine's own idea of the application have to agree, or the surface
        // call below would launch the wrong delegate.
        checks.expect(engine::Application::getInstance() == second, "the new one is the application");

        android::surfaceCreated(1280, 720);
        frames(1);
        AppManager* manager = AppManager::sharedAppManager();
        checks.expect(manager != nullptr && second->hasLaunched(), "launched on the second delegate");
        // The load comes while the app runs. Replacing the delegate now would shut the app down
        // beneath the running scene, so delegate, manager and screen are each checked.
        android::loadLibrary();
        checks.expect(applicationHolder().get() == second, "the running delegate is kept");
        checks.expect(AppManager::sharedAppManager() == manager && manager, "the manager stays");
        checks.expect(!engine::Director::getInstance()->hasEnded() && firstScreen() == "Logo", "the app still runs");
        // Goes through the platform hooks once more and then runs two frames, to show that they
        // still reach the delegate that was kept.
        android::pause();
        android::resume();
        frames(2);
        checks.expect(!engine::Director::getInstance()->isPaused(), "lifecycle still works");
    }));
}

}  // namespace
