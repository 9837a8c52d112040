#pragma once
// The consent screens' tests: a fresh consent manager on the test's settings store (the device
// country unknown, nothing decided), the named-node search the scripts use, and the Java calls
// and sounds since the last clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/gdpr_manager.h"
#include "platform/android/java_handlers.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/engine/settings_store.h"

namespace consent_test {

struct ConsentState {
    bool agreed = false;
    bool checkOn = true;
    bool operator==(const ConsentState&) const = default;
};

inline ConsentState storedConsent() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    return {store->getBoolForKey(GdprManager::kAgreeKey, false), store->getBoolForKey(GdprManager::kCheckOnKey, true)};
}

inline void freshConsentManager() {
    GdprManager::purgeGdprManager();
    GdprManager::getInstance();
}

inline void clearCalls() {
    android::JavaHandlers::instance().clearCalls();
    audio::AudioEngine::getInstance()->clearCallLog();
}

inline size_t javaCalls(const std::string& method) {
    size_t count = 0;
    for (const android::JavaCall& call : android::JavaHandlers::instance().calls())
        if (call.methodName == method) ++count;
    return count;
}

inline int clicks() {
    return static_cast<int>(audio::AudioEngine::getInstance()->findCalls("playEffect", "mfx/btn_click.wav").size());
}

}  // namespace consent_test
