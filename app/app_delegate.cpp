/*
 * Makes the application delegate at library load and takes the game from launch to its first
 * screen. appInitHook puts a delegate into applicationHolder, and the engine then drives it
 * through the launch, background, foreground and screen-size steps. Launch prepares the view,
 * texture settings and art directory first, then gets the manager, flushes the changed settings,
 * writes the launch files and runs the agreement, consent or logo scene. Deleting the delegate is
 * the shutdown, which purges the shared services before it ends the audio engine and the director.
 */
#include "app/app_delegate.h"

#include <cctype>
#include <cstring>

#include "app/app_manager.h"
#include "app/billing_log.h"
#include "app/cross_manager.h"
#include "app/game_definitions.h"
#include "app/gdpr_manager.h"
#include "app/launch_records.h"
#include "app/loading_layer.h"
#include "app/more_manager.h"
#include "app/var_list.h"
#include "kit/game_random.h"
#include "kit/vl_layer.h"
#include "platform/android/app_glue.h"
#include "platform/android/library_load.h"
#include "platform/android/log.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/texture.h"
#include "platform/engine/texture_cache.h"
#include "battle/scene/play_scene.h"
#include "scenes/agree_scene.h"
#include "scenes/gdpr_scene.h"
#include "scenes/logo.h"
#include "scenes/menu_scene.h"
#include "scenes/stage_scene.h"
#include "scenes/upgrade_scene.h"

#ifndef GRENDMOOR_PACKED_TEXTURE_KEY
// A build that overrides this must give four comma-separated values, because packedTextureKey
// pastes the macro into the braces of a four-word array.
#define GRENDMOOR_PACKED_TEXTURE_KEY 0u, 0u, 0u, 0u
#endif

// Raised by the background step and lowered here only by the constructor; the foreground step
// leaves it set.
bool g_pauseApp = false;
// Set on both successful exits of the launch step, after the scene was handed to the director; a
// launch that returns false leaves it false.
bool g_bAppInitEnd = false;

namespace {

constexpr float kFrameInterval = 1.0f / 60.0f;

bool startsWithNoCase(const std::string& text, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i) {
        // tolower is undefined for negative values, which a plain char holds for non-ASCII bytes,
        // hence the casts.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// runWithScene is for a director that has no scene yet, so a scene already running is replaced
// instead. A null scene changes nothing.
void runFirstScene(engine::Scene* scene) {
    if (!scene) return;
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}

// Resetting the pointer deletes the delegate, so this call runs the whole shutdown in its
// destructor.
void emptyHolder() { applicationHolder().reset(); }

// Registered before any library load can happen: the glue runs the hook from JNI_OnLoad.
const bool g_hooksRegistered = [] {
    android::setAppInitHook(&appInitHook);
    android::setApplicationHolderReset(&emptyHolder);
    return true;
}();

}  // namespace

// The holder is made on the first call, so it does not depend on the order of static
// initialization. After emptyHolder it is an empty but usable pointer, ready for another
// appInitHook.
std::unique_ptr<AppDelegate>& applicationHolder() {
    // Never destroyed with the other statics: the delegate's shutdown runs only when the library
    // is unloaded through the glue, not in the middle of process exit.
    static auto* holder = new std::unique_ptr<AppDelegate>();
    (void)g_hooksRegistered;
    return *holder;
}

void appInitHook() {
    android::log(android::LogPriority::Debug, "main", "app init: making the application delegate");
    std::unique_ptr<AppDelegate>& holder = applicationHolder();
    if (holder && holder->hasLaunched()) {
        android::log(android::LogPriority::Debug, "main", "app init: the running delegate is kept");
        return;
    }
    // The new delegate is built before the assignment deletes an unlaunched one, so the old
    // destructor runs last. Its purge does not block a manager that was never made:
    // sharedAppManager can still make one at launch.
    holder = std::make_unique<AppDelegate>();
}

// --- the delegate -----------------------------------------------------------------------------

AppDelegate::AppDelegate() {
    // Both flags are globals that can outlive an earlier delegate, so a new one starts them from
    // false.
    g_pauseApp = false;
    continueAndroidAgree = false;
}

// The manager goes first because its destructor unloads sounds and unschedules its callbacks,
// which needs the audio engine and the director's scheduler still working.
AppDelegate::~AppDelegate() {
    AppManager::purgeSharedAppManager();
    VarList::purgeSharedVarLIst();
    CrossManager::purgeCrossManager();
    MoreManager::closeInstance();
    // Report threads read globals that die with the library.
    BillLog_Join();
    audio::AudioEngine::end();
    engine::Director::getInstance()->end();
    GdprManager::purgeGdprManager();
}

std::array<uint32_t, 4> AppDelegate::packedTextureKey() { return {GRENDMOOR_PACKED_TEXTURE_KEY}; }

// The first row whose prefix matches decides, whatever region follows: "pt-BR" gives gfx/game/pt,
// and "sv" matches no row and gives gfx/game/en.
const char* AppDelegate::languageDirectory(const std::string& language) {
    struct Row {
        const char* prefix;
        const char* directory;
    };
    // A null directory marks Chinese, which needs the second test below. Indonesian has two rows
    // because devices report it as "in" or "id".
    static constexpr Row kRows[] = {
        {"ko", "gfx/game/kor"}, {"ja", "gfx/game/ja"}, {"zh", nullptr},        {"es", "gfx/game/es"},
        {"ru", "gfx/game/ru"},  {"pt", "gfx/game/pt"}, {"de", "gfx/game/de"},  {"fr", "gfx/game/fr"},
        {"it", "gfx/game/it"},  {"th", "gfx/game/th"}, {"in", "gfx/game/in"},  {"id", "gfx/game/in"},
        {"vi", "gfx/game/vi"},  {"hi", "gfx/game/hi"}, {"tr", "gfx/game/tr"},
    };
    for (const Row& row : kRows) {
        if (!startsWithNoCase(language, row.prefix)) continue;
        if (row.directory) return row.directory;
        // The comparison ignores case but not the separator, so underscore and hyphen forms are
        // separate entries. "zh-Hant-TW" matches "zh-hant"; "zh_CN" matches none and falls through
        // to zh_cn.
        for (const char* traditional : {"zh_TW", "zh_HK", "zh-hant", "zh-hk"}) {
            if (startsWithNoCase(language, traditional)) return "gfx/game/zh_tw";
        }
        return "gfx/game/zh_cn";
    }
    return "gfx/game/en";
}

bool AppDelegate::usesSmallTextures(const engine::Size& frame) {
    // Both limits must hold: 800 x 480 is small, 854 x 480 is not.
    return frame.width <= 800.0f && frame.height <= 480.0f;
}

bool AppDelegate::applicationDidFinishLaunching() {
    // Set before anything can fail, so appInitHook keeps this delegate even when the launch
    // returns false.
    launched_ = true;
    // The screens the loading overlay makes; the upgrade screen registers its own when it comes.
    LoadingLayer::setSceneFactory(LoadingLayer::kMenuScreen, &MenuScene::scene);
    LoadingLayer::setSceneFactory(LoadingLayer::kStageScreen, &StageScene::scene);
    LoadingLayer::setSceneFactory(LoadingLayer::kUpgradeScreen, &UpgradeScene::scene);
    LoadingLayer::setSceneFactory(LoadingLayer::kBattleScreen, &PlayScene::scene);
    engine::Director* director = engine::Director::getInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();

    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        view = engine::GLView::createWithRect("Grendmoor", engine::Rect(0.0f, 0.0f, 1280.0f, 720.0f));
        view->setFrameZoomFactor(1.0f);
        director->setOpenGLView(view);
    }

    director->setProjection(engine::Director::Projection::TwoD);
    director->setAnimationInterval(kFrameInterval);

    const std::array<uint32_t, 4> key = packedTextureKey();
    engine::TextureCache::getInstance()->setPackedTextureKey(key[0], key[1], key[2], key[3]);

    const engine::Size frame = view->getFrameSize();
    // The default format has to be chosen before loadResource below starts loading sheets. Four
    // bits per channel take half the memory of eight.
    if (usesSmallTextures(frame)) engine::Texture2D::setDefaultAlphaPixelFormat(engine::Texture2D::PixelFormat::RGBA4444);
    engine::Texture2D::PVRImagesHavePremultipliedAlpha(true);

    // EXACT_FIT stretches each axis on its own, so the design area fills the frame without borders
    // but may change its proportions.
    view->setDesignResolutionSize(g_designResolutionSize.width, g_designResolutionSize.height,
                                  engine::ResolutionPolicy::EXACT_FIT);

    vlutils::srand();

    // The table has to be in ascending height. The comparisons are strict, so a frame exactly as
    // tall as entry 0 stays on entry 0, and one taller than entry 1 takes entry 2.
    const ResolutionResource* resolution = &g_resolutionResources[0];
    if (frame.height > g_resolutionResources[1].size.height)
        resolution = &g_resolutionResources[2];
    else if (frame.height > g_resolutionResources[0].size.height)
        resolution = &g_resolutionResources[1];
    files->addSearchPath(resolution->directory);
    // Texture pixels per design unit: art made for twice the design height gives 2, so a 200-pixel
    // image spans 100 units.
    director->setContentScaleFactor(resolution->size.height / g_designResolutionSize.height);

    // Writes killed midway left their temp files; nothing writes yet.
    engine::FileUtils::removeStaleTempFiles(files->getWritablePath());

    // These three are declared outside the block because they are still needed after its settings
    // batch has closed.
    AppManager* manager = nullptr;
    std::string language;
    LaunchFiles launchFiles;
    {
        // The settings that the start-up changes are written once, and are durable before the
        // save files that follow them.
        engine::SettingsStore::FlushBatch settingsBatch;
        manager = AppManager::sharedAppManager();
        if (!manager) {
            // This process has already shut its manager down; there is nothing to run a screen on.
            android::log(android::LogPriority::Error, "main", "launch: the application manager is gone");
            return false;
        }

        language = VarList::getInstance()->getSVR_VAR_Language();
        files->addSearchPath(languageDirectory(language));
        // English stands in for any file a language lacks.
        files->addSearchPath("gfx/game/en");

        manager->loadResource(0);
        launchFiles = prepareLaunchRecords(*manager);
    }
    writeLaunchFiles(*manager, launchFiles);

    // The consent state and whatever the first screen sets are written once, as the step ends.
    engine::SettingsStore::FlushBatch screenSettingsBatch;
    GdprManager* gdpr = GdprManager::getInstance();
    gdpr->checkGdprOn();

    // This exit skips the app-name and consent steps below; only Korean-language devices without a
    // stored agreement take it.
    if (startsWithNoCase(language, "ko") && !manager->getAgree()) {
        runFirstScene(AgreeScene::scene());
        g_bAppInitEnd = true;
        return true;
    }
    CrossManager::getInstance()->setNotiOnKoreanAppname(manager->getstringDataStr("appname"));
    // A check still running counts like a needed consent, because its answer is not known yet.
    if (gdpr->ipCheckRunning || gdpr->needConsent)
        runFirstScene(GdprScene::scene());
    else
        runFirstScene(Logo::scene());
    g_bAppInitEnd = true;
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    g_pauseApp = true;
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();
    director->pause();
    audio::AudioEngine* audio = audio::AudioEngine::getInstance();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    // Without a scene the step ends before sharedAppManager, which would otherwise make and
    // initialise the manager on its first use.
    if (!director->getRunningScene()) return;
    AppManager* manager = AppManager::sharedAppManager();
    if (manager && manager->getMainLayer()) manager->getMainLayer()->onPause();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();
    director->resume();
    director->startAnimation();
    // The music waits for the Java side's sound-resume message.
    if (!director->getRunningScene()) return;
    AppManager* manager = AppManager::sharedAppManager();
    if (manager && manager->getMainLayer()) manager->getMainLayer()->onResume();
}

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    engine::Application::setGLContextAttrs(attrs);
}

void AppDelegate::applicationScreenSizeChanged(int width, int height) {
    if (width < 1 || height < 1) return;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    const engine::Size frame = view->getFrameSize();
    // An unchanged size returns early, so repeated notices do not recompute the view.
    if (frame.width == static_cast<float>(width) && frame.height == static_cast<float>(height)) return;
    view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    engine::ResolutionPolicy policy = view->getResolutionPolicy();
    if (policy == engine::ResolutionPolicy::UNKNOWN) policy = engine::ResolutionPolicy::EXACT_FIT;
    // Setting the design size again fits it to the new frame. The art directory and content scale
    // chosen at launch stay as they were.
    view->setDesignResolutionSize(g_designResolutionSize.width, g_designResolutionSize.height, policy);
}
