#include "host/phone.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/host_run.h"
#include "platform/android/java_glue.h"
#include "platform/engine/director.h"

namespace host {
namespace {

struct PhoneTest : ::testing::Test {
    void SetUp() override {
        setReportSink([this](const std::string& line) { lines.push_back(line.substr(line.find(']') + 2)); });
    }
    void TearDown() override { setReportSink(nullptr); }
    std::vector<std::string> lines;
};

TEST_F(PhoneTest, AnUnreadableLineStopsTheScriptWithItsNumber) {
    Phone phone;
    const char* bad[] = {"tap 1\n", "key home\n", "wait -1\n", "jump 3\n", "video later\n", "message\n", "pay\n"};
    for (const char* line : bad) {
        std::istringstream script(std::string("wait 0   # a comment\n") + line);
        std::ostringstream out, errors;
        EXPECT_FALSE(runScript(phone, script, out, errors)) << line;
        EXPECT_NE(errors.str().find("script line 2"), std::string::npos) << errors.str();
    }
}

TEST_F(PhoneTest, WaitingStepsWholeFramesOfVirtualTime) {
    Phone phone;
    const double before = phone.now();
    phone.wait(0.5f);
    EXPECT_NEAR(phone.now() - before, 0.5, 1e-4);
}

TEST_F(PhoneTest, TheStoreReportsAPaymentUntilItIsConfirmedOrCancelled) {
    Phone phone;
    const char* payment = "com/velotan/util/JniMethods";
    auto pending = [&] {
        return android::callStaticString(payment, "getPayment", "()Ljava/lang/String;").value_or("?");
    };
    EXPECT_EQ(pending(), "0");
    std::istringstream script("pay ruby_01\npay ruby_02\n");
    std::ostringstream out, errors;
    ASSERT_TRUE(runScript(phone, script, out, errors)) << errors.str();
    EXPECT_EQ(pending(), "1||ruby_01|0|0");
    android::callStaticVoid(payment, "confirmPayment", "(I)V", {int32_t{1}});
    EXPECT_EQ(pending(), "2||ruby_02|0|0");
    std::istringstream cancel("pay cancel\n");
    ASSERT_TRUE(runScript(phone, cancel, out, errors)) << errors.str();
    EXPECT_EQ(pending(), "0");
}

TEST(HostOptions, ReadTheOptionsAndRefuseWhatDoesNotRead) {
    HostOptions options;
    std::ostringstream errors;
    ASSERT_TRUE(parseOptions({"--content", "c", "--writable", "w", "--language", "ko", "--country", "KR", "--clock",
                              "2026-03-01 12:30:00", "--script", "s", "--seconds", "2.5", "--tree"},
                             options, errors))
        << errors.str();
    EXPECT_EQ(options.contentDir, "c");
    EXPECT_EQ(options.writableDir, "w");
    EXPECT_EQ(options.language, "ko");
    EXPECT_EQ(options.country, "KR");
    EXPECT_EQ(options.scriptPath, "s");
    EXPECT_FLOAT_EQ(options.seconds, 2.5f);
    EXPECT_TRUE(options.tree);
    EXPECT_EQ(parseClock("2026-03-01 12:30:00"), 1772368200LL);

    const std::vector<std::vector<std::string>> bad = {
        {"--clock", "2026-13-01 00:00:00"}, {"--clock", "yesterday"}, {"--seconds", "-1"},
        {"--seconds", "2x"},                {"--script"},             {"--colour", "red"}};
    for (const auto& args : bad) {
        HostOptions ignored;
        EXPECT_FALSE(parseOptions(args, ignored, errors)) << args[0];
    }
}

}  // namespace
}  // namespace host
