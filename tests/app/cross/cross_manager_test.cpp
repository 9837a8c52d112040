#include "app/cross_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/package_name.h"
#include "cross_fixture.h"
#include "platform/android/java_handlers.h"

namespace {

class CrossManagerTest : public cross_test::WritableDirTest {
protected:
    void SetUp() override {
        WritableDirTest::SetUp();
        CrossManager::purgeCrossManager();
        android::JavaHandlers::instance().clear();
        cross = CrossManager::getInstance();
        cross->setCrossOs("AOS");
        cross->setCrossSize("IMG");
        cross->setCrossImgExt("png");
        cross->setAID("com.own.game");
    }
    void TearDown() override {
        CrossManager::purgeCrossManager();
        android::JavaHandlers::instance().clear();
        WritableDirTest::TearDown();
    }
    // "method(text)" for every promotion call to the Java side.
    static std::vector<std::string> javaCalls() {
        std::vector<std::string> out;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) {
            std::string line = call.methodName + "(";
            for (const android::JavaArg& arg : call.args)
                if (const auto* text = std::get_if<std::string>(&arg.value)) line += *text;
            out.push_back(line + ")");
        }
        return out;
    }
    CrossManager* cross = nullptr;
};

TEST_F(CrossManagerTest, DisablingEmptiesTheList) {
    cross->setCrossOn(true);
    cross->setCrossCnt(3);
    cross->setCrossIndex(2);
    cross->setCrossCDNEnable(false);
    EXPECT_FALSE(cross->getCrossOn());
    EXPECT_EQ(cross->getCrossCnt(), 0);
    EXPECT_EQ(cross->getCrossIndex(), 0);
    EXPECT_FALSE(cross->getCrossCDNEnable());
    // The defaults of an untouched store.
    EXPECT_EQ(cross->getCrossUrl(5), "empty");
    EXPECT_TRUE(cross->getNotiOn());
    EXPECT_EQ(cross->getCrossCDNOrientation(), "col");
    cross->setCrossCDNOrientation(ORIENTAL_ROW);
    EXPECT_EQ(cross->getCrossCDNOrientation(), "row");
}

TEST_F(CrossManagerTest, PromotionListAdmitsByCountryAndSkipsOwnGame) {
    cross->setCountry("kr");
    cross->setCrossCDNEnable(true);
    cross->setPushMode(true);
    const std::string json = R"({"PACKAGE":[
        {"AOS":"com.a","IMG":"http://127.0.0.1:1/a","ALLOW_CONTRY_CODE":"KR|JP"},
        {"AOS":"com.b","IMG":"http://127.0.0.1:1/b","ALLOW_CONTRY_CODE":"US"},
        {"AOS":"com.own.game","IMG":"http://127.0.0.1:1/own"},
        {"AOS":"com.c","IMG":"http://127.0.0.1:1/c","DENY_CONTRY_CODE":"us"},
        {"AOS":"com.d","IMG":"empty"}]})";
    cross->setCrossJson(json);
    EXPECT_TRUE(cross->getCrossOn());
    ASSERT_EQ(cross->getCrossCnt(), 2);
    EXPECT_EQ(cross->getCrossPackage(0), "com.a");
    EXPECT_EQ(cross->getCrossUrl(0), "http://127.0.0.1:1/a.png");
    EXPECT_EQ(cross->getCrossPackage(1), "com.c");

    // Our own id in the deny list changes nothing; switched off, nothing is stored.
    cross->setCrossJson(R"({"DENY_APPID":"x|COM.OWN.GAME","PACKAGE":[]})");
    EXPECT_EQ(cross->getCrossCnt(), 2);
    // Damaged lists change nothing either, also one nested deeper than the parser goes.
    for (const std::string& damaged : {std::string("{\"PACKAGE\":["), "{\"PACKAGE\":" + std::string(5000, '[')}) {
        cross->setCrossJson(damaged);
        cross->setCrossCDNJson(damaged);
        EXPECT_EQ(cross->getCrossCnt(), 2);
    }
    cross->setCrossCDNEnable(false);
    cross->setCrossJson(json);
    EXPECT_EQ(cross->getCrossCnt(), 0);
    EXPECT_FALSE(cross->getCrossOn());
}

TEST_F(CrossManagerTest, PlayCountsDelayTheList) {
    cross->setCountry("kr");
    cross->setCrossCDNEnable(true);
    const std::string json = R"({"START_PLAY_COUNT":3,"EXEC_PLAY_COUNT":2,
        "PACKAGE":[{"AOS":"com.a","IMG":"http://127.0.0.1:1/a"}]})";
    cross->setPlayCnt(2);
    cross->setCrossJson(json);
    EXPECT_EQ(cross->getCrossCnt(), 0) << "below the start count";
    cross->setPlayCnt(3);
    cross->setCrossJson(json);
    EXPECT_EQ(cross->getCrossCnt(), 1) << "the first pass starts at the delay count";
    EXPECT_EQ(cross->getCDNCrossSkipPlayCnt(), 0);
    cross->setCrossJson(json);
    EXPECT_EQ(cross->getCDNCrossSkipPlayCnt(), 1) << "waits the delay again";
}

TEST_F(CrossManagerTest, AHugeDelayCountFromTheServerDoesNotWrapTheSkipCount) {
    cross->setCountry("kr");
    cross->setCrossCDNEnable(true);
    cross->setPlayCnt(3);
    cross->setCrossJson(R"({"START_PLAY_COUNT":1,"EXEC_PLAY_COUNT":2147483647,
        "PACKAGE":[{"AOS":"com.a","IMG":"http://127.0.0.1:1/a"}]})");
    EXPECT_EQ(cross->getCDNCrossSkipPlayCnt(), 0) << "the delay was reached";
    EXPECT_EQ(cross->getCrossCnt(), 1);
}

TEST(CrossTopics, LanguageCodes) {
    const std::pair<const char*, const char*> cases[] = {
        {"ko_KR", "ko"},  {"JA", "ja"},      {"zh_CN", "zh_cn"}, {"zh_TW", "zh_tw"}, {"zh-hk", "zh_tw"},
        {"zh_SG", "zh_cn"}, {"pt_BR", "pt"}, {"id", "in"},       {"in_ID", "in"},   {"nl", "en"},
        {"", "en"},
    };
    for (const auto& [language, code] : cases) EXPECT_EQ(CrossManager::topicCodeOf(language), code) << language;
}

TEST_F(CrossManagerTest, PushTopicsFollowTheLanguage) {
    cross->setLanguage("de_DE");
    cross->checkPushTopic();
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{"cross_setSubscribeTopic(notion_de)",
                                                     "cross_setSubscribeTopic(notion_other)"}));
    android::JavaHandlers::instance().clearCalls();
    cross->checkPushTopic();
    EXPECT_TRUE(javaCalls().empty()) << "same language: nothing to change";

    cross->setLanguage("ko");
    cross->checkPushTopic();
    EXPECT_EQ(javaCalls(), (std::vector<std::string>{"cross_setUnsubscribeTopic(notion_de)",
                                                     "cross_setUnsubscribeTopic(notion_other)",
                                                     "cross_setSubscribeTopic(notion_ko)"}));
    android::JavaHandlers::instance().clearCalls();
    cross->setNotiOnKoreanAppname("Game");
    cross->setPushTopic(false);
    const std::vector<std::string> calls = javaCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "cross_setUnsubscribeTopic(notion_ko)");
    EXPECT_EQ(calls[1].rfind("cross_makeToast([Game] 푸시 수신거부가 처리되었습니다. (", 0), 0u) << calls[1];
    EXPECT_FALSE(cross->getNotiOn());
}

}  // namespace

namespace {

TEST(StorePackageName, OnlyWellFormedNamesReachTheStore) {
    const struct {
        const char* name;
        bool opens;
    } cases[] = {
        {"com.other.game0", true},
        {"com.Maker_2.Game", true},
        {"single", true},
        {"", false},
        {".com.game", false},
        {"com..game", false},
        {"com.game.", false},
        {"com.game/../x", false},
        {"https://evil.test/app", false},
        {"market://details?id=com.x", false},
        {"com.game x", false},
        {"com.g\xC3\xA4me", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isWellFormedPackageName(c.name), c.opens);
        android::JavaHandlers::instance().clear();
        cross_goMarketApp(4, c.name);
        EXPECT_EQ(android::JavaHandlers::instance().calls().size(), c.opens ? 1u : 0u);
    }
    EXPECT_FALSE(isWellFormedPackageName(std::string(256, 'a')));
    EXPECT_FALSE(isWellFormedPackageName(std::string("com.g\0ame", 9)));
    android::JavaHandlers::instance().clear();
}

}  // namespace
