// The outgoing calls to the Java side, through the in-process handler backend.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "app/bridge/platform_bridge.h"
#include "platform/android/java_glue.h"
#include "platform/android/java_handlers.h"

namespace {

using android::JavaArg;
using android::JavaHandlers;
using android::JavaValue;

constexpr const char* kJni = "com/velotan/util/JniMethods";
constexpr const char* kActivity = "com/velotan/grendmoor/AppActivity";
constexpr const char* kReward = "com/velotan/util/AdmobReward";

struct BridgeTest : ::testing::Test {
    void SetUp() override {
        android::setBackend(android::JavaBackend::Handlers);
        JavaHandlers::instance().clear();
    }
    void TearDown() override {
        JavaHandlers::instance().clear();
        android::setBackend(android::JavaBackend::Automatic);
    }
    static void answer(const char* cls, const char* method, const char* signature, JavaValue value) {
        JavaHandlers::instance().set(cls, method, signature, [value](const std::vector<JavaArg>&) { return value; });
    }
};

struct OutgoingCase {
    const char* name;
    std::function<void()> call;
    const char* className;
    const char* method;
    const char* signature;
    std::vector<JavaArg> args;
};

TEST_F(BridgeTest, EachCallReachesItsJavaMethodWithItsArguments) {
    const int64_t pattern[4] = {10, 20, 30, 40};
    const std::vector<OutgoingCase> cases = {
        {"purchase", [] { purchase("", "td_shop_ruby_1", 3); }, kJni, "purchase",
         "(Ljava/lang/String;Ljava/lang/String;I)V", {"", "td_shop_ruby_1", int32_t{3}}},
        {"confirmPayment", [] { confirmPayment(12); }, kJni, "confirmPayment", "(I)V", {int32_t{12}}},
        {"checkTapjoy", [] { checkTapjoy(); }, kActivity, "checkTapjoy", "()I", {}},
        {"engageTapjoy", [] { engageTapjoy(); }, kActivity, "engagementTapjoy", "()V", {}},
        {"openTapjoy", [] { openTapjoy(); }, kActivity, "openTapjoy", "()V", {}},
        {"goWithVel", [] { goWithVel(); }, kJni, "goWithVel", "()V", {}},
        {"checkSoundMode", [] { checkSoundMode(); }, kJni, "checkSoundMode", "()Z", {}},
        {"plusBtn_pos", [] { plusBtn_pos(1, 2, 3, 4, 5, 6); }, kJni, "plusBtn_pos", "(FFFFFF)V",
         {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}},
        {"vibrate", [] { vibrateJNI(250); }, kJni, "vibrate", "(J)V", {int64_t{250}}},
        {"vibrateWithPattern", [&] { vibrateWithPatternJNI(pattern, 2); }, kJni, "vibrateWithPattern", "([JI)V",
         {std::vector<int64_t>{10, 20, 30, 40}, int32_t{2}}},
        {"cancelVibrate", [] { cancelVibrateJNI(); }, kJni, "cancelVibrate", "()V", {}},
        {"createMidAd", [] { createMidAd(); }, kJni, "createMidAd", "()V", {}},
        {"showMidAd", [] { showMidAd(0); }, kJni, "showMidAd", "(I)I", {int32_t{0}}},
        {"hideMidAd", [] { hideMidAd(); }, kJni, "hideMidAd", "()V", {}},
        {"createFullAD", [] { createFullAD(); }, kJni, "createFullAD", "()V", {}},
        {"showFullAd", [] { showFullAd(); }, kJni, "showFullAd", "()V", {}},
        {"checkAgree", [] { checkAgree(); }, kJni, "checkAgree", "()V", {}},
        {"goUpdate", [] { goUpdate(2, "v"); }, kJni, "goUpdate", "(ILjava/lang/String;)V", {int32_t{2}, "v"}},
        {"goMarketApp", [] { goMarketApp(4, "a.b"); }, kJni, "goMarketApp", "(ILjava/lang/String;)V",
         {int32_t{4}, "a.b"}},
        {"gomyapp", [] { gomyapp(); }, kJni, "goMarketApp", "(ILjava/lang/String;)V",
         {int32_t{4}, "com.velotan.grendmoor"}},
        {"goGoogleVelotan", [] { goGoogleVelotan(); }, kJni, "goGoogleVelotan", "()V", {}},
        {"goVelotan", [] { goVelotan(7); }, kJni, "goVelotan", "(I)V", {int32_t{7}}},
        {"goVelotanYouTube", [] { goVelotanYouTube(); }, kJni, "goVelotanYouTube", "()V", {}},
        {"checkNet", [] { checkNet(); }, kJni, "checkNet", "()Z", {}},
        {"sendPaymentInfo", [] { sendPaymentInfo("a", "b", "c", 1.5f, "d"); }, kJni, "sendPaymentInfo",
         "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;FLjava/lang/String;)V", {"a", "b", "c", 1.5f, "d"}},
        {"sendTrackerInfo", [] { sendTrackerInfo("MENU", "MAINMENU", "SELECT", "OPTION_COUPON", 1); }, kJni,
         "sendTrackerInfo", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V",
         {"MENU", "MAINMENU", "SELECT", "OPTION_COUPON", int64_t{1}}},
        {"sendTrackerScreenInfo", [] { sendTrackerScreenInfo("S"); }, kJni, "sendTrackerScreenInfo",
         "(Ljava/lang/String;)V", {"S"}},
        {"sendAnalytics", [] { sendAnalytics("ev", "{}"); }, kJni, "sendAnalytics",
         "(Ljava/lang/String;Ljava/lang/String;)V", {"ev", "{}"}},
        {"sendUserProperty", [] { sendUserProperty("n", "v"); }, kJni, "sendUserProperty",
         "(Ljava/lang/String;Ljava/lang/String;)V", {"n", "v"}},
        {"setSubscribeTopic", [] { setSubscribeTopic("t"); }, kJni, "setSubscribeTopic", "(Ljava/lang/String;)V",
         {"t"}},
        {"setUnsubscribeTopic", [] { setUnsubscribeTopic("t"); }, kJni, "setUnsubscribeTopic",
         "(Ljava/lang/String;)V", {"t"}},
        {"openUrl", [] { openUrl("http://x"); }, kJni, "openUrl", "(Ljava/lang/String;)V", {"http://x"}},
        {"kkoCSMailTo", [] { kkoCSMailTo("m"); }, kJni, "kkoCSMailTo", "(Ljava/lang/String;)V", {"m"}},
        {"showAd", [] { showAd(1); }, kJni, "showAd", "(I)V", {int32_t{1}}},
        {"hideAd", [] { hideAd(); }, kJni, "hideAd", "()V", {}},
        {"toast", [] { toast("hi"); }, kJni, "makeToast", "(Ljava/lang/String;)V", {"hi"}},
        {"toastLong", [] { toastLong("hi"); }, kJni, "makeToastLong", "(Ljava/lang/String;)V", {"hi"}},
        {"getDeviceId", [] { getDeviceId(); }, kJni, "getDeviceId", "()Ljava/lang/String;", {}},
        {"getPhoneNumber", [] { getPhoneNumber(); }, kJni, "getPhoneNumber", "()Ljava/lang/String;", {}},
        {"showHeap", [] { showHeap(); }, kJni, "showHeap", "()V", {}},
        {"goshare", [] { goshare(4); }, kJni, "goshare", "(I)V", {int32_t{4}}},
        {"getPayment", [] { getPayment(); }, kJni, "getPayment", "()Ljava/lang/String;", {}},
        {"showRewardVideo", [] { showRewardVideo(); }, kReward, "showVideoAd", "()V", {}},
        {"getRewardVideoState", [] { getRewardVideoState(); }, kReward, "getAdmobRewardState", "()Z", {}},
    };
    for (const OutgoingCase& c : cases) {
        SCOPED_TRACE(c.name);
        JavaHandlers::instance().clearCalls();
        c.call();
        const std::vector<android::JavaCall> calls = JavaHandlers::instance().calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].className, c.className);
        EXPECT_EQ(calls[0].methodName, c.method);
        EXPECT_EQ(calls[0].signature, c.signature);
        EXPECT_EQ(calls[0].args, c.args);
    }
}

TEST_F(BridgeTest, PlusButtonVisibilityNeverReachesJava) {
    plusBtn_visible(true, false);
    EXPECT_TRUE(JavaHandlers::instance().calls().empty());
}

TEST_F(BridgeTest, MissingMethodsGiveNeutralResults) {
    EXPECT_EQ(checkTapjoy(), 0);
    EXPECT_EQ(showMidAd(0), 0);
    EXPECT_FALSE(checkNet());
    EXPECT_FALSE(getRewardVideoState());
    EXPECT_EQ(getDeviceId(), "");
    EXPECT_EQ(getPhoneNumber(), "");
    const Payment payment = getPayment();
    EXPECT_EQ(payment.paymentId, 0);
    EXPECT_EQ(payment.productId, "");
    EXPECT_EQ(payment.extraText, "");
}

TEST_F(BridgeTest, AnswersComeBackAsJavaGaveThem) {
    answer(kActivity, "checkTapjoy", "()I", int32_t{9});
    answer(kJni, "showMidAd", "(I)I", int32_t{-3});
    answer(kJni, "checkNet", "()Z", true);
    answer(kReward, "getAdmobRewardState", "()Z", true);
    answer(kJni, "getDeviceId", "()Ljava/lang/String;", "dev-1");
    answer(kJni, "getPhoneNumber", "()Ljava/lang/String;", JavaValue());  // Java null
    EXPECT_EQ(checkTapjoy(), 9);
    EXPECT_EQ(showMidAd(0), -3);
    EXPECT_TRUE(checkNet());
    EXPECT_TRUE(getRewardVideoState());
    EXPECT_EQ(getDeviceId(), "dev-1");
    EXPECT_EQ(getPhoneNumber(), "");
}

TEST_F(BridgeTest, APaymentReplyIsSplitIntoItsFields) {
    struct Case {
        const char* reply;
        int32_t id;
        const char* text;
        const char* product;
        int32_t noGrant;
        int32_t extra;
    };
    const Case cases[] = {
        {"12|x|td_shop_ruby_1|0|0", 12, "x", "td_shop_ruby_1", 0, 0},
        {"5|a|TD_SHOP_RUBY_2|1|7", 5, "a", "TD_SHOP_RUBY_2", 1, 7},
        {"", 0, "", "", 0, 0},
        {" +8abc|t", 8, "t", "", 0, 0},       // strtol reading; missing fields empty and 0
        {"id|t|p|yes|-2", 0, "t", "p", 0, -2},  // no digits reads 0
        {"3||td_big_chance|", 3, "", "td_big_chance", 0, 0},
        {"99999999999|a|b|1|1", INT32_MAX, "a", "b", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        answer(kJni, "getPayment", "()Ljava/lang/String;", c.reply);
        const Payment payment = getPayment();
        EXPECT_EQ(payment.paymentId, c.id);
        EXPECT_EQ(payment.extraText, c.text);
        EXPECT_EQ(payment.productId, c.product);
        EXPECT_EQ(payment.noGrant, c.noGrant);
        EXPECT_EQ(payment.extraValue, c.extra);
    }
}

TEST(PaymentTest, MoveTakesTheTextsAndLeavesTheSourceEmpty) {
    Payment source = parsePayment("4|t|td_shop_package_1|1|2");
    Payment target;
    target = std::move(source);
    EXPECT_EQ(target.paymentId, 4);
    EXPECT_EQ(target.productId, "td_shop_package_1");
    EXPECT_EQ(target.extraText, "t");
    EXPECT_EQ(target.noGrant, 1);
    EXPECT_EQ(target.extraValue, 2);
    EXPECT_TRUE(source.productId.empty());
    EXPECT_TRUE(source.extraText.empty());
}

TEST_F(BridgeTest, GameServiceCommandsTravelAsJsonText) {
    std::string sent;
    JavaHandlers::instance().set(kActivity, "vlPlayGameMessage", "(Ljava/lang/String;)Ljava/lang/String;",
                                 [&sent](const std::vector<JavaArg>& args) {
                                     sent = std::get<std::string>(args.at(0).value);
                                     return JavaValue("{\"ret_code\": \"0\", \"n\": 3}");
                                 });
    Json::Value request(Json::objectValue);
    request["cmd"] = "reqitemprice";
    const Json::Value reply = vlPlayGameMessage(request);
    EXPECT_NE(sent.find("\"cmd\" : \"reqitemprice\""), std::string::npos);
    EXPECT_EQ(reply["ret_code"].asString(), "0");
    EXPECT_EQ(reply["n"].asInt(), 3);
}

TEST_F(BridgeTest, AMissingOrDamagedGameServiceReplyReads50001) {
    Json::Value expected(Json::objectValue);
    expected["ret_code"] = "50001";
    EXPECT_EQ(vlPlayGameMessage(Json::Value(Json::objectValue)), expected);

    const std::string tooDeep = "{\"ret_code\": \"0\", \"a\": " + std::string(5000, '[');
    for (const std::string& reply : {std::string("not json"), std::string("{\"ret_code\": \"0\""), std::string("[1, 2"),
                                     std::string(), std::string(5000, '['), tooDeep}) {
        SCOPED_TRACE(reply.substr(0, 40));
        answer(kActivity, "vlPlayGameMessage", "(Ljava/lang/String;)Ljava/lang/String;", reply);
        EXPECT_EQ(vlPlayGameMessage(Json::Value(Json::objectValue))["ret_code"].asString(), "50001");
    }
    answer(kActivity, "vlPlayGameMessage", "(Ljava/lang/String;)Ljava/lang/String;", JavaValue());
    EXPECT_EQ(vlPlayGameMessage(Json::Value(Json::objectValue)), expected);
}

}  // namespace
