#pragma once
// The application delegate: the engine's application object of this game, and the library's
// app-init hook that makes it.
//
// The Android glue runs the hook when Java loads the library; the engine then calls the
// delegate's launch step once the drawing view exists, and its background, foreground and
// screen-size steps as the activity changes. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/types.h"

// One byte each, false at library load.
// The app went to the background and the music has not been resumed yet.
extern bool g_pauseApp;
// The launch step has run the first scene; the Java sound exports act only from then on.
extern bool g_bAppInitEnd;

class AppDelegate : public engine::Application {
public:
    AppDelegate();
    // The shutdown: releases the services in their order and ends the audio engine and the
    // engine's director.
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
    void applicationScreenSizeChanged(int width, int height) override;

    // Whether launchStep has run on this delegate (the hook keeps a delegate that has).
    bool hasLaunched() const { return launched_; }

    // The language directory of a device language ("gfx/game/en" for any language without
    // one of its own).
    static const char* languageDirectory(const std::string& language);
    // Small frames (at most 800 x 480) get 16-bit textures to save memory.
    static bool usesSmallTextures(const engine::Size& frame);

    // The packed-texture key of this build (the GRENDMOOR_PACKED_TEXTURE_KEY setting).
    static std::array<uint32_t, 4> packedTextureKey();

private:
    bool launched_ = false;
};

// The static owner of the one delegate; emptied (deleting the delegate) at library unload.
std::unique_ptr<AppDelegate>& applicationHolder();

// The app-init hook the Android glue runs at library load: makes the delegate. When the held
// delegate has already launched, the app is running on it and keeps it (tearing it down would
// purge the manager, which is made once per process); an unlaunched one is replaced.
void appInitHook();
