// The Java glue against a real Java VM, in both directions.
//
// Once per process (a global test environment) the test starts the JDK's VM with the test
// classes on its class path, and the Java side loads libgrendmoor.so the way the app does,
// which runs JNI_OnLoad. Every test then talks to Java through the glue. The VM runs with
// checked JNI, and everything it prints goes through a hook: each test fails if the VM
// reported JNI misuse (a call with an exception pending, an unchecked exception, local
// references piling up) while it ran.

#include <jni.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_manager.h"
#include "app/bridge/native_exports.h"
#include "app/reward_listener.h"
#include "app/cross_manager.h"
#include "app/more_manager.h"
#include "platform/android/java_glue.h"
#include "platform/android/java_handlers.h"
#include "platform/android/java_vm_holder.h"
#include "platform/android/library_load.h"
#include "platform/android/log.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/scheduler.h"
#include "platform/network/http_client.h"

// Under AddressSanitizer: the VM catches SIGSEGV on purpose (implicit null checks,
// safepoint polls), so the sanitizer must leave that signal to it; and what the VM allocates
// for its own lifetime is not ours to report. Built in rather than set in the environment, so
// the program runs the same under CTest and by hand; options given in ASAN_OPTIONS still apply
// on top.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1";
}
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}

namespace android {
namespace {

constexpr const char* kMethods = "com/velotan/util/JniMethods";
constexpr const char* kIsolated = "com/velotan/hidden/Isolated";

std::mutex vmOutputMutex;
std::string vmOutput;

jint JNICALL captureVmOutput(FILE* /*stream*/, const char* format, va_list args) {
    char buffer[4096];
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::fputs(buffer, stderr);
    std::lock_guard lock(vmOutputMutex);
    vmOutput += buffer;
    return length;
}

std::string takeVmOutput() {
    std::lock_guard lock(vmOutputMutex);
    std::string output;
    output.swap(vmOutput);
    return output;
}

// What loading the library from Java did, observed around the load.
struct LoadReport {
    JavaVM* vm = nullptr;
    std::string failure;
    JavaVM* holderBeforeLoad = nullptr;
    JavaVM* holderAfterLoad = nullptr;
    int hookCalls = 0;
    JavaVM* holderSeenByHook = nullptr;
};
LoadReport report;

void countingAppInitHook() {
    ++report.hookCalls;
    report.holderSeenByHook = JavaVMHolder::getJavaVM();
}

// NativeProbe.relay: Java calling native code that calls Java again through the glue.
jstring JNICALL relay(JNIEnv* env, jclass, jstring message) {
    const char* chars = env->GetStringUTFChars(message, nullptr);
    if (!chars) return nullptr;
    const std::string text = chars;  // the test sends ASCII, the same in modified UTF-8
    env->ReleaseStringUTFChars(message, chars);
    const std::optional<std::string> answer =
        callStaticString(kMethods, "vlPlayGameMessage", "(Ljava/lang/String;)Ljava/lang/String;", {text});
    return env->NewStringUTF(answer.value_or("missing").c_str());
}

std::string describePendingException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return "";
    env->ExceptionDescribe();  // prints and clears
    return "a Java exception";
}

class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + GRENDMOOR_JAVA_CLASSES;
        std::string library = std::string("-Dgrendmoor.library=") + GRENDMOOR_LIBRARY;
        std::string isolated = std::string("-Dgrendmoor.isolatedClasses=") + GRENDMOOR_JAVA_ISOLATED_CLASSES;
        std::vector<JavaVMOption> options;
        auto add = [&options](const char* text, void* extra = nullptr) {
            JavaVMOption option;
            option.optionString = const_cast<char*>(text);
            option.extraInfo = extra;
            options.push_back(option);
        };
        add(classPath.c_str());
        add(library.c_str());
        add(isolated.c_str());
        add("-Xcheck:jni");
        add("-Xmx128m");
        add("-XX:+UseSerialGC");
        add("vfprintf", reinterpret_cast<void*>(&captureVmOutput));
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(options.size());
        args.options = options.data();
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
            report.failure = "JNI_CreateJavaVM failed";
            return;
        }
        report.vm = vm;

        jclass probe = env->FindClass("com/velotan/util/NativeProbe");
        JNINativeMethod natives[] = {
            {const_cast<char*>("relay"), const_cast<char*>("(Ljava/lang/String;)Ljava/lang/String;"),
             reinterpret_cast<void*>(&relay)}};
        if (!probe || env->RegisterNatives(probe, natives, 1) != JNI_OK) {
            report.failure = "registering NativeProbe.relay failed: " + describePendingException(env);
            return;
        }
        env->DeleteLocalRef(probe);

        setAppInitHook(&countingAppInitHook);
        report.holderBeforeLoad = JavaVMHolder::getJavaVM();
        jclass loader = env->FindClass("com/velotan/util/LibraryLoader");
        jmethodID load = loader ? env->GetStaticMethodID(loader, "load", "()V") : nullptr;
        if (!load) {
            report.failure = "LibraryLoader.load not found: " + describePendingException(env);
            return;
        }
        env->CallStaticVoidMethod(loader, load);
        if (env->ExceptionCheck()) {
            report.failure = "LibraryLoader.load threw: " + describePendingException(env);
            return;
        }
        env->DeleteLocalRef(loader);
        report.holderAfterLoad = JavaVMHolder::getJavaVM();
    }

    void TearDown() override {
        setAppInitHook(nullptr);
        if (!report.vm) return;
        JavaVMHolder::setJavaVM(nullptr);
        // DestroyJavaVM waits for every attached non-daemon thread; after a failure (a native
        // thread left attached, say) the process just exits instead of hanging.
        if (::testing::UnitTest::GetInstance()->Passed()) report.vm->DestroyJavaVM();
        report.vm = nullptr;
    }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

template <class T>
std::string show(const std::optional<T>& value) {
    if (!value) return "none";
    if constexpr (std::is_same_v<T, bool>)
        return *value ? "true" : "false";
    else if constexpr (std::is_same_v<T, std::string>)
        return *value;
    else
        return std::to_string(*value);
}
std::string show(bool called) { return called ? "true" : "false"; }

class JavaVmTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(report.vm) << report.failure;
        ASSERT_TRUE(report.failure.empty()) << report.failure;
        ASSERT_EQ(report.vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_OK);
        setLogEcho(false);
        clearLog();
        JavaHandlers::instance().clear();
        setBackend(JavaBackend::Automatic);
        received();
        takeVmOutput();
    }

    void TearDown() override {
        if (!env) return;
        EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
        env->ExceptionClear();
        EXPECT_EQ(takeVmOutput(), "") << "the VM reported JNI misuse";
        setBackend(JavaBackend::Automatic);
        setLogEcho(true);
    }

    // What the Java side recorded since the last look, read with plain JNI.
    std::string received() {
        jclass cls = env->FindClass(kMethods);
        jmethodID take = env->GetStaticMethodID(cls, "takeReceived", "()Ljava/lang/String;");
        auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, take));
        if (env->ExceptionCheck() || !text) {
            env->ExceptionDescribe();
            ADD_FAILURE() << "JniMethods.takeReceived failed";
            return "";
        }
        const char* chars = env->GetStringUTFChars(text, nullptr);
        std::string lines = chars;  // the Java side escapes everything outside ASCII
        env->ReleaseStringUTFChars(text, chars);
        env->DeleteLocalRef(text);
        env->DeleteLocalRef(cls);
        return lines;
    }

    bool logMentions(const std::string& fragment) {
        for (const LogEntry& entry : logEntries())
            if (entry.text.find(fragment) != std::string::npos) return true;
        return false;
    }

    JNIEnv* env = nullptr;
};

TEST_F(JavaVmTest, LoadingTheLibraryFromJavaFillsTheHolderThenRunsTheAppInitHook) {
    EXPECT_EQ(report.holderBeforeLoad, nullptr);
    EXPECT_EQ(report.holderAfterLoad, report.vm);
    EXPECT_EQ(report.hookCalls, 1);
    EXPECT_EQ(report.holderSeenByHook, report.vm);
    EXPECT_EQ(activeBackend(), JavaBackend::Jni);
}

TEST_F(JavaVmTest, CallsReachTheJavaStaticsWithTheirArgumentsAndReturnTheirResults) {
    struct Case {
        const char* name;
        std::function<std::string()> call;
        std::string result;
        std::string javaReceived;
    };
    const std::vector<Case> cases = {
        {"purchase",
         [] {
             return show(callStaticVoid(kMethods, "purchase", "(Ljava/lang/String;Ljava/lang/String;I)V",
                                        {"gems_500", "Grüße 😀", 2}));
         },
         "true", "purchase gems_500 Gr\\u{FC}\\u{DF}e \\u{1F600} 2\n"},
        {"getPayment", [] { return show(callStaticString(kMethods, "getPayment", "()Ljava/lang/String;")); },
         "card Zürich 😀", "getPayment\n"},
        {"checkNet", [] { return show(callStaticBool(kMethods, "checkNet", "()Z")); }, "true", "checkNet\n"},
        {"showMidAd", [] { return show(callStaticInt(kMethods, "showMidAd", "(I)I", {3})); }, "37", "showMidAd 3\n"},
        {"vibrate long",
         [] { return show(callStaticVoid(kMethods, "vibrate", "(J)V", {int64_t{1} << 40})); },
         "true", "vibrate 1099511627776\n"},
        {"vibrate int widened", [] { return show(callStaticVoid(kMethods, "vibrate", "(J)V", {500})); }, "true",
         "vibrate 500\n"},
        {"vibrateWithPattern",
         [] {
             return show(callStaticVoid(kMethods, "vibrateWithPattern", "([JI)V",
                                        {std::vector<int64_t>{0, 250, -1, INT64_MAX}, -1}));
         },
         "true", "vibrateWithPattern [0, 250, -1, 9223372036854775807] -1\n"},
        {"vibrateWithPattern empty",
         [] { return show(callStaticVoid(kMethods, "vibrateWithPattern", "([JI)V", {std::vector<int64_t>{}, 0})); },
         "true", "vibrateWithPattern [] 0\n"},
        {"plusBtn_pos",
         [] {
             return show(callStaticVoid(kMethods, "plusBtn_pos", "(FFFFFF)V",
                                        {12.5f, -3.25f, 0.0f, 1280.0f, 0.125f, 1e-3f}));
         },
         "true", "plusBtn_pos 12.5 -3.25 0.0 1280.0 0.125 0.001\n"},
        {"sendPaymentInfo",
         [] {
             return show(callStaticVoid(kMethods, "sendPaymentInfo",
                                        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;FLjava/lang/String;)V",
                                        {"order-7", "gems_500", "store", 4.99f, "EUR €"}));
         },
         "true", "sendPaymentInfo order-7 gems_500 store 4.99 EUR \\u{20AC}\n"},
        {"sendTrackerInfo",
         [] {
             return show(callStaticVoid(
                 kMethods, "sendTrackerInfo",
                 "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V",
                 {"battle", "won", "level 3", "", INT64_MIN}));
         },
         "true", "sendTrackerInfo battle won level 3  -9223372036854775808\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(received(), c.javaReceived);
    }
}

TEST_F(JavaVmTest, AnyUtf8TextSurvivesTheTripToJavaAndBack) {
    struct Case {
        std::string text;
        std::string javaSees;  // code points, escaped by the Java side
        std::string answer;
    };
    const std::vector<Case> cases = {
        {"", "", "echo:"},
        {"plain", "plain", "echo:plain"},
        {"Zürich", "Z\\u{FC}rich", "echo:Zürich"},
        {"日本", "\\u{65E5}\\u{672C}", "echo:日本"},
        {"😀 ok 🐉", "\\u{1F600} ok \\u{1F409}", "echo:😀 ok 🐉"},
        {std::string("a\0b", 3), "a\\u{0}b", std::string("echo:a\0b", 8)},
        {"a\\b", "a\\u{5C}b", "echo:a\\b"},
        // A truncated 4-byte sequence reaches Java as one replacement character.
        {"\xF0\x9F\x98x", "\\u{FFFD}x", "echo:\xEF\xBF\xBDx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.javaSees);
        EXPECT_EQ(callStaticString(kMethods, "vlPlayGameMessage", "(Ljava/lang/String;)Ljava/lang/String;", {c.text}),
                  c.answer);
        EXPECT_EQ(received(), "vlPlayGameMessage " + c.javaSees + "\n");
    }
}

TEST_F(JavaVmTest, AMissingClassOrMethodReportsMissing) {
    struct Case {
        const char* className;
        const char* methodName;
        const char* signature;
    };
    const Case cases[] = {
        {"com/velotan/util/NoSuchClass", "showMidAd", "(I)I"},
        {kMethods, "noSuchMethod", "(I)I"},
        {kMethods, "showMidAd", "(II)I"},  // right name, other parameters
        {kMethods, "instanceOnly", "()I"},  // exists, but not static
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.methodName + c.signature);
        std::vector<JavaArg> args;
        if (std::string(c.signature) == "(I)I") args = {1};
        if (std::string(c.signature) == "(II)I") args = {1, 2};
        EXPECT_FALSE(hasStaticMethod(c.className, c.methodName, c.signature));
        EXPECT_EQ(callStaticInt(c.className, c.methodName, c.signature, args), std::nullopt);
        EXPECT_FALSE(env->ExceptionCheck());
    }
    EXPECT_TRUE(logMentions("class not found: com/velotan/util/NoSuchClass"));
    EXPECT_TRUE(logMentions("static method not found: com/velotan/util/JniMethods.noSuchMethod(I)I"));
    EXPECT_TRUE(hasStaticMethod(kMethods, "showMidAd", "(I)I"));
    EXPECT_EQ(received(), "");
}

TEST_F(JavaVmTest, AThrowingJavaMethodGivesTheNeutralResultAndLeavesNothingPending) {
    EXPECT_EQ(callStaticInt(kMethods, "showMidAd", "(I)I", {-1}), std::nullopt);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_FALSE(callStaticVoid(kMethods, "failVoid", "()V"));
    EXPECT_EQ(callStaticBool(kMethods, "failBool", "()Z"), std::nullopt);
    EXPECT_EQ(callStaticString(kMethods, "failString", "()Ljava/lang/String;"), std::nullopt);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(received(), "showMidAd -1\nfailVoid\nfailBool\nfailString\n");
    EXPECT_TRUE(logMentions("java.lang.IllegalArgumentException: no ad slot -1"));
    EXPECT_TRUE(logMentions("java.lang.IllegalStateException: store closed"));
    // The next call goes through as if nothing had happened.
    EXPECT_EQ(callStaticInt(kMethods, "showMidAd", "(I)I", {1}), 17);
}

TEST_F(JavaVmTest, CallsThatDoNotFitTheirSignatureNeverReachJava) {
    // Each gives its neutral result without touching the VM.
    const std::vector<std::function<bool()>> neutral = {
        [] { return !callStaticInt(kMethods, "showMidAd", "(I)I", {"3"}); },
        [] { return !callStaticInt(kMethods, "showMidAd", "(I)I", {}); },
        [] { return !callStaticInt(kMethods, "showMidAd", "(I)I", {3, 4}); },
        [] { return !callStaticInt(kMethods, "showMidAd", "(I)I", {int64_t{3}}); },
        [] { return !callStaticString(kMethods, "showMidAd", "(I)I", {3}); },
        [] { return !callStaticBool(kMethods, "showMidAd", "(I)Z", {3}); },
        [] { return !callStaticVoid(kMethods, "vibrate", "(J)V", {1.5f}); },
        [] { return !callStaticVoid(kMethods, "vibrate", "(J", {int64_t{1}}); },
        [] { return !callStaticVoid("com.velotan.util.JniMethods", "vibrate", "(J)V", {int64_t{1}}); },
        [] { return !callStaticVoid(kMethods, std::string("vibrate\0x", 9), "(J)V", {int64_t{1}}); },
        [] { return !callStaticVoid(kMethods, "vibrateWithPattern", "([JI)V", {int64_t{1}, 0}); },
    };
    for (size_t i = 0; i < neutral.size(); ++i) EXPECT_TRUE(neutral[i]()) << "call " << i;
    EXPECT_EQ(received(), "");
}

TEST_F(JavaVmTest, AStringMethodReturningNullGivesNothing) {
    EXPECT_EQ(callStaticString(kMethods, "getNothing", "()Ljava/lang/String;"), std::nullopt);
    EXPECT_EQ(received(), "getNothing\n");
}

TEST_F(JavaVmTest, ClassesOnlyTheLoadingClassLoaderSeesAreFoundThroughTheKeptLoader) {
    const char* where = "()Ljava/lang/String;";
    EXPECT_EQ(callStaticString(kIsolated, "where", where), "isolated via URLClassLoader");

    jobject kept = JavaVMHolder::getClassLoader(env);
    ASSERT_NE(kept, nullptr);
    JavaVMHolder::setClassLoader(env, nullptr);
    EXPECT_EQ(callStaticString(kIsolated, "where", where), std::nullopt);
    JavaVMHolder::setClassLoader(env, kept);
    env->DeleteLocalRef(kept);
    EXPECT_EQ(callStaticString(kIsolated, "where", where), "isolated via URLClassLoader");
}

// The number of live Java threads, which includes attached native threads.
int javaThreadCount(JNIEnv* env) {
    jclass threadClass = env->FindClass("java/lang/Thread");
    jmethodID all = env->GetStaticMethodID(threadClass, "getAllStackTraces", "()Ljava/util/Map;");
    jobject map = env->CallStaticObjectMethod(threadClass, all);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        return -1;
    }
    jclass mapClass = env->FindClass("java/util/Map");
    jmethodID size = env->GetMethodID(mapClass, "size", "()I");
    const jint count = env->CallIntMethod(map, size);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        return -1;
    }
    env->DeleteLocalRef(mapClass);
    env->DeleteLocalRef(map);
    env->DeleteLocalRef(threadClass);
    return count;
}

TEST_F(JavaVmTest, ANativeThreadIsAttachedOnFirstUseAndDetachedWhenItEnds) {
    const int before = javaThreadCount(env);
    jint statusBefore = JNI_OK;
    jint statusAfter = JNI_ERR;
    int during = 0;
    std::optional<std::string> isolated;
    std::optional<int32_t> ad;
    std::thread worker([&] {
        JNIEnv* threadEnv = nullptr;
        statusBefore = report.vm->GetEnv(reinterpret_cast<void**>(&threadEnv), JNI_VERSION_1_6);
        isolated = callStaticString(kIsolated, "where", "()Ljava/lang/String;");
        ad = callStaticInt(kMethods, "showMidAd", "(I)I", {2});
        statusAfter = report.vm->GetEnv(reinterpret_cast<void**>(&threadEnv), JNI_VERSION_1_6);
        if (statusAfter == JNI_OK) during = javaThreadCount(threadEnv);
    });
    worker.join();
    EXPECT_EQ(statusBefore, JNI_EDETACHED);
    EXPECT_EQ(statusAfter, JNI_OK);
    EXPECT_EQ(isolated, "isolated via URLClassLoader");
    EXPECT_EQ(ad, 27);
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(javaThreadCount(env), before);
    EXPECT_EQ(received(), "showMidAd 2\n");
}

TEST_F(JavaVmTest, ManyCallsFromOneNativeFrameLeaveNoLocalReferencesBehind) {
    // Without its own local frame every call would leave strings and arrays behind on this
    // thread, which never returns to Java; checked JNI reports that as the count grows.
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(callStaticString(kMethods, "vlPlayGameMessage", "(Ljava/lang/String;)Ljava/lang/String;", {"x"}),
                  "echo:x");
        ASSERT_TRUE(callStaticVoid(kMethods, "vibrateWithPattern", "([JI)V", {std::vector<int64_t>{1, 2}, 0}));
        ASSERT_EQ(callStaticString(kMethods, "failString", "()Ljava/lang/String;"), std::nullopt);
        ASSERT_FALSE(hasStaticMethod(kMethods, "noSuchMethod", "()V"));
    }
    EXPECT_EQ(received().size(), 2000 * (std::string("vlPlayGameMessage x\n").size() +
                                         std::string("vibrateWithPattern [1, 2] 0\n").size() +
                                         std::string("failString\n").size()));
}

TEST_F(JavaVmTest, JavaCanCallNativeCodeThatCallsJavaAgain) {
    EXPECT_EQ(callStaticString("com/velotan/util/NativeProbe", "callRelay", "(Ljava/lang/String;)Ljava/lang/String;",
                               {"ping"}),
              "relayed:echo:ping");
    EXPECT_EQ(received(), "vlPlayGameMessage ping\n");
}

TEST_F(JavaVmTest, HandlersCanBeChosenWhileAVmIsHeld) {
    JavaHandlers::instance().set(kMethods, "checkNet", "()Z", [](const std::vector<JavaArg>&) { return false; });
    setBackend(JavaBackend::Handlers);
    EXPECT_EQ(callStaticBool(kMethods, "checkNet", "()Z"), false);
    EXPECT_EQ(received(), "");
    setBackend(JavaBackend::Jni);
    EXPECT_EQ(callStaticBool(kMethods, "checkNet", "()Z"), true);
    EXPECT_EQ(received(), "checkNet\n");
    ASSERT_EQ(JavaHandlers::instance().calls().size(), 1u);
}

// --- the game library's entries, called by the Java side -----------------------------------------

constexpr const char* kNative = "com/velotan/util/NativeMethods";
constexpr const char* kAdmob = "com/velotan/util/AdmobReward";

class JavaEntriesTest : public JavaVmTest {
protected:
    void SetUp() override {
        JavaVmTest::SetUp();
        char pattern[] = "/tmp/grendmoor_jvm_XXXXXX";
        const char* dir = mkdtemp(pattern);
        ASSERT_NE(dir, nullptr);
        writable = dir;
        engine::FileUtils::getInstance()->setWritablePath(writable + "/");
        manager = AppManager::sharedAppManager();
        ASSERT_NE(manager, nullptr);
        std::lock_guard<UMutex> lock(AppManager::msglock);
        AppManager::s_vlPlayGameMessageArr->clear();
    }
    void TearDown() override {
        JavaVmTest::TearDown();
        if (!writable.empty()) std::filesystem::remove_all(writable);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(0.02f);
    }
    static std::list<std::string> queue() {
        std::lock_guard<UMutex> lock(AppManager::msglock);
        return *AppManager::s_vlPlayGameMessageArr;
    }
    AppManager* manager = nullptr;
    std::string writable;
};

struct RecordingListener : VlPlayGameListener {
    std::vector<std::string> errors;
    void onError(const std::string& text) override { errors.push_back(text); }
};

constexpr const char* kCafeMessage = "{\"cmd\":\"onerror\",\"rmsg\":\"caf\xc3\xa9\"}";

TEST_F(JavaEntriesTest, AMessageFromAJavaThreadIsQueuedAndDispatchedOnTheMainThread) {
    RecordingListener listener;
    manager->addVlPlayGameListener(&listener);
    ASSERT_TRUE(callStaticVoid(kNative, "sendFromThread", "(Ljava/lang/String;)V",
                               {kCafeMessage}));
    EXPECT_EQ(queue(), std::list<std::string>{kCafeMessage});
    frames(2);
    manager->removeVlPlayGameListener(&listener);
    EXPECT_EQ(listener.errors, std::vector<std::string>{"caf\xc3\xa9"});
    EXPECT_TRUE(queue().empty());
}

TEST_F(JavaEntriesTest, SoundSwitchesPauseAndFlagsTakeEffectInTheNextFrame) {
    g_bAppInitEnd = true;
    manager->setMusicOn(true);
    manager->setSoundOn(true);
    ASSERT_TRUE(callStaticVoid(kNative, "NativeSetSoundMuteOn", "()V"));
    EXPECT_TRUE(manager->getMusicOn());  // not yet: the work waits for the main loop
    frames(1);
    EXPECT_FALSE(manager->getMusicOn());
    EXPECT_FALSE(manager->getSoundOn());
    ASSERT_TRUE(callStaticVoid(kNative, "NativeSetSoundMuteOff", "()V"));
    frames(1);
    EXPECT_TRUE(manager->getMusicOn());
    EXPECT_TRUE(manager->getSoundOn());

    g_pauseApp = true;
    ASSERT_TRUE(callStaticVoid(kNative, "NativeSetSoundResume", "()V"));
    frames(1);
    EXPECT_FALSE(g_pauseApp);
    ASSERT_TRUE(callStaticVoid(kNative, "NativeSetPause", "()V"));  // no scene, no main layer
    frames(1);
    g_bAppInitEnd = false;

    ASSERT_TRUE(callStaticVoid(kNative, "NativeContinueGame", "(Z)V", {true}));
    ASSERT_TRUE(callStaticVoid(kNative, "NativeCountryCode", "(I)V", {int32_t{1}}));
    frames(1);
    EXPECT_TRUE(continueAndroidAgree);
    EXPECT_TRUE(m_bIsKor);
    ASSERT_TRUE(callStaticVoid(kNative, "NativeContinueGame", "(Z)V", {false}));
    ASSERT_TRUE(callStaticVoid(kNative, "NativeCountryCode", "(I)V", {int32_t{82}}));
    frames(1);
    EXPECT_FALSE(continueAndroidAgree);
    EXPECT_FALSE(m_bIsKor);
}

TEST_F(JavaEntriesTest, TheCloudResetFlagGoesToTheSettingsAndBack) {
    ASSERT_TRUE(callStaticVoid(kNative, "NativeSetCloudReset", "(Z)V", {true}));
    frames(1);
    EXPECT_TRUE(manager->getCloudRest());
    EXPECT_EQ(callStaticBool(kNative, "NativeGetCloudReset", "()Z"), true);
    ASSERT_TRUE(callStaticVoid(kNative, "NativeSetCloudReset", "(Z)V", {false}));
    frames(1);
    EXPECT_EQ(callStaticBool(kNative, "NativeGetCloudReset", "()Z"), false);
}

struct CountingReward : RewardListener {
    int total = 0;
    std::vector<bool> states;
    void onChangeState(bool available) override { states.push_back(available); }
    void onReward(int amount) override { total += amount; }
};

TEST_F(JavaEntriesTest, RewardedVideoStateAndRewardReachTheScreenOrAreKept) {
    manager->rewardListener = nullptr;
    manager->takePendingVideoReward();
    manager->requestRewardVideo();
    ASSERT_TRUE(callStaticVoid(kAdmob, "NativeVideoReward", "(I)V", {int32_t{6}}));
    frames(1);
    EXPECT_EQ(manager->takePendingVideoReward(), 6);

    CountingReward screen;
    manager->rewardListener = &screen;
    manager->requestRewardVideo();
    ASSERT_TRUE(callStaticVoid(kAdmob, "NativeVideoSet", "(Z)V", {true}));
    ASSERT_TRUE(callStaticVoid(kAdmob, "NativeVideoReward", "(I)V", {int32_t{2}}));
    frames(1);
    manager->rewardListener = nullptr;
    EXPECT_EQ(screen.states, std::vector<bool>{true});
    EXPECT_EQ(screen.total, 2);
}

// The promotion entries, called the way the Java side calls them: each valid call hands its
// work to the main thread and returns; an invalid one queues nothing.
TEST_F(JavaVmTest, PromotionEntriesHandTheirWorkToTheMainThread) {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    jclass more = env->FindClass("com/velotan/util/MoreManager");
    jclass cross = env->FindClass("com/velotan/util/CrossManager");
    ASSERT_TRUE(more && cross);
    jmethodID set = env->GetStaticMethodID(
        more, "NativeMoreSet",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;II)V");
    jmethodID install = env->GetStaticMethodID(more, "NativeInstallPackage", "(Ljava/lang/String;)V");
    jmethodID crossSet = env->GetStaticMethodID(
        cross, "NativeCrossSet",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;I)V");
    ASSERT_TRUE(set && install && crossSet);
    ASSERT_EQ(env->PushLocalFrame(64), 0);
    auto text = [this](const char* value) { return value ? env->NewStringUTF(value) : nullptr; };
    auto callSet = [&](const char* os, const char* type, const char* url) {
        env->CallStaticVoidMethod(more, set, text(os), text(type), text("kr"), text("com.own.game"), text(url), 0, 0);
        EXPECT_FALSE(env->ExceptionCheck());
    };

    const size_t before = scheduler->pendingMainThreadFunctions();
    callSet("XX_PACKAGE", "png", "http://127.0.0.1:1/c");
    callSet("AOS_PACKAGE", "gif", "http://127.0.0.1:1/c");
    callSet("iOS_APPID", "webp", nullptr);
    EXPECT_EQ(scheduler->pendingMainThreadFunctions(), before);

    callSet("iOS_APPID", "png", "http://127.0.0.1:1/c");
    env->CallStaticVoidMethod(more, install, text("com.installed"));
    EXPECT_FALSE(env->ExceptionCheck());
    env->CallStaticVoidMethod(cross, crossSet, text("a"), text("b"), nullptr, 1, text("e"), text("f"), 2);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(scheduler->pendingMainThreadFunctions(), before + 3);
    engine::Director::getInstance()->mainLoop(1.0f / 60.0f);
    EXPECT_EQ(MoreManager::getInstance()->getOs(), VELO_OS_IOS);
    EXPECT_EQ(MoreManager::getInstance()->getScreen(), VELO_SCREEN_ROW);
    EXPECT_EQ(MoreManager::getInstance()->getImageExt(), ".png");
    EXPECT_EQ(MoreManager::getInstance()->getInstalled(), std::vector<std::string>{"com.installed"});
    network::HttpClient::getInstance()->cancelAll();
    MoreManager::closeInstance();
    CrossManager::purgeCrossManager();
    env->PopLocalFrame(nullptr);
    env->DeleteLocalRef(more);
    env->DeleteLocalRef(cross);
}

}  // namespace
}  // namespace android
