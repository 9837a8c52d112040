#pragma once
// The cross-promotion list and the push-notification topics. The list lives in the key-value
// settings store (every setter writes and flushes at once); the manager itself only holds two
// switches. Main thread only.

#include <string>
#include <vector>

#include "platform/engine/ref.h"

enum Oriental_ { ORIENTAL_ROW = 0, ORIENTAL_COL = 1 };

// The Java side's promotion helpers (class com/velotan/util/CrossManager); a missing method
// does nothing and a missing text is "". Packages come from downloaded lists: the store page
// opens only for a well-formed package name.
void cross_goMarketApp(int kind, const std::string& package);
void cross_setSubscribeTopic(const std::string& topic);
void cross_setUnsubscribeTopic(const std::string& topic);
void cross_toast(const std::string& text);
std::string cross_getDeviceCountry();
std::string cross_getDeviceLanguage();
void cross_sendAnalytics(const std::string& name, const std::string& value);

class CrossManager : public engine::Ref {
public:
    static CrossManager* getInstance();
    static void purgeCrossManager();

    CrossManager() = default;
    virtual bool init() { return true; }

    std::string getCountry();
    void setCountry(const std::string& value);
    std::string getLanguage();
    void setLanguage(const std::string& value);
    std::string getAID();
    void setAID(const std::string& value);
    int getPlayCnt();
    void setPlayCnt(int value);
    std::string getCrossUrl(int i);
    void setCrossUrl(int i, const std::string& value);
    std::string getCrossPackage(int i);
    void setCrossPackage(int i, const std::string& value);
    bool getCrossOn();
    void setCrossOn(bool value);
    int getCrossCnt();
    void setCrossCnt(int value);
    int getCrossIndex();
    void setCrossIndex(int value);
    bool getNotiOn();
    void setNotiOn(bool value);
    std::string getCrossOs();
    void setCrossOs(const std::string& value);
    std::string getCrossSize();
    void setCrossSize(const std::string& value);
    std::string getCrossImgExt();
    void setCrossImgExt(const std::string& value);
    std::string getNotiOnLang();
    void setNotiOnLang(const std::string& value);
    bool getNotiRegEnd();
    void setNotiRegEnd(bool value);
    int getCDNCrossStartPlayCnt();
    void setCDNCrossStartPlayCnt(int value);
    bool getCDNCrossStartOn();
    void setCDNCrossStartOn(bool value);
    int getCDNCrossDelayPlayCnt();
    void setCDNCrossDelayPlayCnt(int value);
    int getCDNCrossSkipPlayCnt();
    void setCDNCrossSkipPlayCnt(int value);
    std::string getNotiOnKoreanAppname();
    void setNotiOnKoreanAppname(const std::string& value);
    void setCrossCDNOrientation(Oriental_ value);
    std::string getCrossCDNOrientation();

    void setCrossCDNEnable(bool flag);
    bool getCrossCDNEnable() const { return cdnEnabled_; }
    void setPushMode(bool flag) { pushMode_ = flag; }
    bool getPushMode() const { return pushMode_; }

    void setCrossJson(const std::string& json);
    void setCrossCDNJson(const std::string& json);
    void checkPushTopic();
    void setPushTopic(bool on);
    void setCrossKind(const std::string&, const std::string&, const std::string&, int, const std::string&,
                      const std::string&, int) {}

    // The topic code of a language ("ko", "zh_tw", "en", ...).
    static std::string topicCodeOf(const std::string& language);

    static void parse(std::vector<std::string>& out, const std::string& text, char separator);
    static bool iequals(const std::string& a, const std::string& b);

private:
    void storeEntry(int n, const std::string& address, const std::string& package);
    void finishList(int count);
    void notice(const std::string& message);

    bool pushMode_ = false;
    bool cdnEnabled_ = false;
};
