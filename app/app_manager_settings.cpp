// The manager's settings: one getter and one setter per key of the engine's settings store.
// A getter answers the stored value or the key's default; a setter stores and flushes at once,
// so a setting survives the app being killed right after (a value that did not change writes
// nothing; inside the launch step's batch the store is written once, see SettingsStore).

#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "platform/engine/settings_store.h"

namespace {

// Looked up at each call, so no pointer to the store is kept here.
engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

// Builds the key of a numbered setting: "EVTEND%d" with 3 gives "EVTEND3". The pattern must hold
// exactly one %d, since n is the only argument passed. The buffer leaves ample room for the
// patterns used below; snprintf would cut a longer key short, and two cut keys could then name the
// same setting.
std::string indexedKey(const char* pattern, int n) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, n);
    return key;
}

bool getBool(const std::string& key, bool defaultValue) { return store()->getBoolForKey(key, defaultValue); }
// The flush has to follow the store call, otherwise it would miss the new value.
void setBool(const std::string& key, bool value) {
    store()->setBoolForKey(key, value);
    store()->flush();
}
int getInt(const std::string& key, int defaultValue) { return store()->getIntegerForKey(key, defaultValue); }
void setInt(const std::string& key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flush();
}

// Answered by getUUID() until setUUID() has stored an id; connectDoorWith() sends whichever of the
// two it gets as its idx field.
constexpr const char* kDefaultUuid = "0123456789012345";

}  // namespace

// The key strings are what ties a setting to its stored value: after a change to one, the getter
// no longer finds the old value and answers the default. Music and effects default to on.
bool AppManager::getMusicOn() { return getBool("music_on", true); }
// Stores the switch only. playBackgroundTrack() reads it when a track is started, so a track
// already playing goes on until it is stopped.
void AppManager::setMusicOn(bool on) { setBool("music_on", on); }
bool AppManager::getSoundOn() { return getBool("snd_on", true); }
// playSoundEffect() asks for this switch at each play, so a change counts from the next effect on.
void AppManager::setSoundOn(bool on) { setBool("snd_on", on); }
bool AppManager::getAgree() { return getBool("agree", false); }
void AppManager::setAgree(bool agreed) { setBool("agree", agreed); }
bool AppManager::getCloudRest() { return getBool("clorest", false); }
void AppManager::setCloudRest(bool on) { setBool("clorest", on); }
// Kept apart from the save's own review flag; checkSaveFileVersion() copies a true from here into
// saves older than version 2.
bool AppManager::getReviewClicked() { return getBool("reviewclick", false); }
void AppManager::setReviewClicked(bool clicked) { setBool("reviewclick", clicked); }
bool AppManager::getYoutubeShowOn() { return getBool("ytbshwn", false); }
void AppManager::setYoutubeShowOn(bool on) { setBool("ytbshwn", on); }
bool AppManager::getEventEnd(int n) { return getBool(indexedKey("EVTEND%d", n), false); }
void AppManager::setEventEnd(int n, bool shown) { setBool(indexedKey("EVTEND%d", n), shown); }
bool AppManager::getVerIng() { return getBool("vrfyxprded", false); }
void AppManager::setVerIng(bool on) { setBool("vrfyxprded", on); }
bool AppManager::getTutorLocalEnd(int n) { return getBool(indexedKey("TTRLCND%d", n), false); }
void AppManager::setTutorLocalEnd(int n, bool done) { setBool(indexedKey("TTRLCND%d", n), done); }
bool AppManager::getAchivRegistered(int n) { return getBool(indexedKey("USERACHIV%d", n), false); }
void AppManager::setAchivRegistered(int n, bool registered) { setBool(indexedKey("USERACHIV%d", n), registered); }
bool AppManager::getUpgradeEndShow(int slot) { return getBool(indexedKey("UPGRDNDSHW%d", slot), false); }
void AppManager::setUpgradeEndShow(int slot, bool pending) { setBool(indexedKey("UPGRDNDSHW%d", slot), pending); }
int AppManager::getPlayCnt() { return getInt("plcnt", 0); }
// Replaces the count rather than adding to it, so counting one more play takes
// setPlayCnt(getPlayCnt() + 1).
void AppManager::setPlayCnt(int count) { setInt("plcnt", count); }
int AppManager::getTutorPlayCnt(int n) { return getInt(indexedKey("TTRPLYCNT%d", n), 0); }
void AppManager::setTutorPlayCnt(int n, int count) { setInt(indexedKey("TTRPLYCNT%d", n), count); }
// Derived at each call and never stored: counts of 2, 0 and 3 give 5. Only numbers 0 to 2 enter
// the sum; a count stored under a higher number is left out.
int AppManager::getTutorTotalPlayCnt() { return getTutorPlayCnt(0) + getTutorPlayCnt(1) + getTutorPlayCnt(2); }
int AppManager::getReviewPlayCnt() { return getInt("reviewplay", 0); }
void AppManager::setReviewPlayCnt(int count) { setInt("reviewplay", count); }
int AppManager::getFullAdPoint() { return getInt("FULLADPNT", 0); }
void AppManager::setFullAdPoint(int points) { setInt("FULLADPNT", points); }
std::string AppManager::getUUID() { return store()->getStringForKey("UUID", kDefaultUuid); }
// Does its own store and flush, as the helpers above cover only bool and int.
void AppManager::setUUID(const std::string& uuid) {
    store()->setStringForKey("UUID", uuid);
    store()->flush();
}
bool AppManager::getNewChallengeOpenOn() { return getBool("CHLLG_PN_ON", false); }
void AppManager::setNewChallengeOpenOn(bool on) { setBool("CHLLG_PN_ON", on); }
bool AppManager::getEndlessOpenOn() { return getBool("ENDLESS_OPEN_ON", false); }
void AppManager::setEndlessOpenOn(bool on) { setBool("ENDLESS_OPEN_ON", on); }
bool AppManager::getStageOpenOn() { return getBool("STAGE_OPEN_ON", false); }
void AppManager::setStageOpenOn(bool on) { setBool("STAGE_OPEN_ON", on); }
// Uses a key of its own, unrelated to the per-slot "UPGRDNDSHW%d" flags of getUpgradeEndShow().
bool AppManager::getUpgradeEndOn() { return getBool("UPGRD_OPEN_ON", false); }
void AppManager::setUpgradeEndOn(bool on) { setBool("UPGRD_OPEN_ON", on); }
bool AppManager::getSavedPopEnd() { return getBool("SVD_POP_END", false); }
void AppManager::setSavedPopEnd(bool on) { setBool("SVD_POP_END", on); }
int AppManager::getGameOverPlayCnt() { return getInt("GMEOVRCNT", 0); }
void AppManager::setGameOverPlayCnt(int count) { setInt("GMEOVRCNT", count); }
// Reads the store, not the gameSpeed member.
int AppManager::getGameSpeed() { return getInt("GMSPDIDX", 0); }
// Sets the member and the store together so that the two agree; writing the key alone would leave
// gameSpeed at the old index. The index is taken as given, without a range check.
void AppManager::setGameSpeed(int speedIndex) {
    gameSpeed = speedIndex;
    setInt("GMSPDIDX", speedIndex);
}
