#pragma once
// What the app's Java side calls in the library. The exported JNI entries (native_exports.cpp)
// unwrap their Java arguments and call these. Only nativeVlPlayGameMessageEnd works on the
// caller's thread; every other one (but nativeGetCloudReset, which must answer) queues its work
// on the main thread's scheduler and returns, so it runs in the next frame.

#include <string>

// g_bAppInitEnd (start-up has finished: the sound switches act only from then on) and
// g_pauseApp (the app went to the background; the next sound resume clears it).
#include "app/app_delegate.h"

// Whether the Java side reports the Korean store (country code 1).
extern bool m_bIsKor;

void nativeVlPlayGameMessageEnd(const std::string& text);
void nativeVideoSet(bool available);
void nativeVideoReward(int amount);
void nativeSetSoundMuteOn();
void nativeSetSoundMuteOff();
void nativeSetSoundResume();
void nativeSetPause();
void nativeGoEnd();
void nativeSetCloudReset(bool on);
bool nativeGetCloudReset();
void nativeContinueGame(bool agreed);
void nativeCountryCode(int code);
