#include "app/bridge/native_exports.h"

#include <jni.h>

#include "app/app_manager.h"
#include "kit/vl_layer.h"
#include "platform/engine/director.h"
#include "platform/engine/scheduler.h"

bool m_bIsKor = false;

namespace {

// The exports other than the message one reach main-thread state without a lock, so their
// work waits for the main thread.
template <class F>
void onMainThread(F&& work) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::forward<F>(work));
}

void setSound(bool on) {
    if (!g_bAppInitEnd) return;
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return;
    manager->setMusicOn(on);
    manager->setSoundOn(on);
}

std::string javaText(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) return std::string();
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

}  // namespace

void nativeVlPlayGameMessageEnd(const std::string& text) { AppManager::setGameMessage(text); }

void nativeVideoSet(bool available) {
    onMainThread([available] {
        if (AppManager* manager = AppManager::sharedAppManager()) manager->onChangeState(available);
    });
}

void nativeVideoReward(int amount) {
    onMainThread([amount] {
        if (AppManager* manager = AppManager::sharedAppManager()) manager->deliverVideoReward(amount);
    });
}

void nativeSetSoundMuteOn() {
    onMainThread([] { setSound(false); });
}

void nativeSetSoundMuteOff() {
    onMainThread([] { setSound(true); });
}

void nativeSetSoundResume() {
    onMainThread([] {
        if (!g_pauseApp) return;
        g_pauseApp = false;
        if (!g_bAppInitEnd) return;
        if (AppManager* manager = AppManager::sharedAppManager()) manager->soundResume();
    });
}

void nativeSetPause() {
    onMainThread([] {
        if (!engine::Director::getInstance()->getRunningScene()) return;
        AppManager* manager = AppManager::sharedAppManager();
        if (manager && manager->getMainLayer()) manager->getMainLayer()->onPause();
    });
}

void nativeGoEnd() {
    onMainThread([] { engine::Director::getInstance()->end(); });
}

void nativeSetCloudReset(bool on) {
    onMainThread([on] {
        if (AppManager* manager = AppManager::sharedAppManager()) manager->setCloudRest(on);
    });
}

// Answers at once: the Java side waits for the value. Only reads the settings store.
bool nativeGetCloudReset() {
    AppManager* manager = AppManager::sharedAppManager();
    return manager && manager->getCloudRest();
}

void nativeContinueGame(bool agreed) {
    onMainThread([agreed] { continueAndroidAgree = agreed; });
}

void nativeCountryCode(int code) {
    onMainThread([code] { m_bIsKor = (code == 1); });
}

// --- the JNI entries ---------------------------------------------------------------------------

extern "C" {

JNIEXPORT void JNICALL Java_com_velotan_util_NativeMethods_NativeVlPlayGameMessageEnd(JNIEnv* env, jclass,
                                                                                       jstring text) {
    nativeVlPlayGameMessageEnd(javaText(env, text));
}

JNIEXPORT void JNICALL Java_com_velotan_util_AdmobReward_NativeVideoSet(JNIEnv*, jclass, jboolean available) {
    nativeVideoSet(available == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_com_velotan_util_AdmobReward_NativeVideoReward(JNIEnv*, jclass, jint amount) {
    nativeVideoReward(static_cast<int>(amount));
}

JNIEXPORT void JNICALL Java_com_velotan_util_NativeMethods_NativeSetSoundMuteOn(JNIEnv*, jclass) {
    nativeSetSoundMuteOn();
}

JNIEXPORT void JNICALL Java_com_velotan_util_NativeMethods_NativeSetSoundMuteOff(JNIEnv*, jclass) {
    nativeSetSoundMuteOff();
}

JNIEXPORT void JNICALL Java_com_velotan_util_NativeMethods_NativeSetSoundResume(JNIEnv*, jclass) {
    nativeSetSoundResume();
}

JNIEXPORT void JNICALL Java_com_velotan_util_NativeMethods_NativeSetPause(JNIEnv*, jclass) { nativeSetPause(); }

JNIEXPORT void JNICALL Java_com_velotan_util_NativeMethods_NativeGoEnd(JNIEnv*, jclass) { nativeGoEnd(); }

JNIEXPORT void JNICALL Java_com_velotan_util_NativeMethods_NativeSetCloudReset(JNIEnv*, jclass, jboolean on) {
    nativeSetCloudReset(on == JNI_TRUE);
}

JNIEXPORT jboolean JNICALL Java_com_velotan_util_NativeMethods_NativeGetCloudReset(JNIEnv*, jclass) {
    return nativeGetCloudReset() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_velotan_util_NativeMethods_NativeContinueGame(JNIEnv*, jclass, jboolean agreed) {
    nativeContinueGame(agreed == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_com_velotan_util_NativeMethods_NativeCountryCode(JNIEnv*, jclass, jint code) {
    nativeCountryCode(static_cast<int>(code));
}

}  // extern "C"
