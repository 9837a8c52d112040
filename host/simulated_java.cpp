/*
 * Plays the Java side of the app, in both directions. install registers handlers that answer the
 * app's calls to Java from the device profile and the simulated store; handPromotions goes the
 * other way and calls the app's native entry points and CrossManager with what Java would deliver.
 * A purchase call only reports the request: the payment comes from pay, getPayment then shows it
 * to the app, and confirmPayment passes the app's confirmation to the store. Several handlers hold
 * `this`, so uninstall must run before the object goes away.
 */
#include "host/simulated_java.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/cross_manager.h"
#include "host/java_strings.h"
#include "host/phone.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/director.h"
#include "platform/engine/scheduler.h"

// Declared here to call the exported function directly. extern "C" names carry no parameter types,
// so a signature that differs from the definition would still link and pass wrong arguments;
// change both together.
extern "C" JNIEXPORT void JNICALL Java_com_velotan_util_MoreManager_NativeMoreSet(JNIEnv* env, jclass, jstring osKey,
                                                                                jstring imageType, jstring country,
                                                                                jstring ownPackage, jstring url,
                                                                                jint screen, jint noShow);
extern "C" JNIEXPORT void JNICALL Java_com_velotan_util_MoreManager_NativeInstallPackage(JNIEnv* env, jclass,
                                                                                         jstring package);

namespace host {

namespace {

constexpr const char* kJniMethods = "com/velotan/util/JniMethods";
constexpr const char* kCross = "com/velotan/util/CrossManager";
constexpr const char* kGdpr = "com/velotan/util/GdprManager";
constexpr const char* kReward = "com/velotan/util/AdmobReward";
// A JNI method descriptor: no parameters, returns a String.
constexpr const char* kText = "()Ljava/lang/String;";

}  // namespace

void SimulatedJava::install(const DeviceProfile& device) {
    device_ = device;
    auto& java = android::JavaHandlers::instance();
    java.clear();
    // Copies the text into the handler, so later changes to `device_` do not reach these answers
    // until install runs again.
    auto answer = [](std::string text) {
        return [text](const std::vector<android::JavaArg>&) { return android::JavaValue(text); };
    };
    java.set(kJniMethods, "getLanguage", kText, answer(device_.language));
    java.set(kJniMethods, "getCountry", kText, answer(device_.country));
    java.set(kJniMethods, "getDeviceUuid", kText, answer(device_.uuid));
    java.set(kCross, "cross_getLanguage", kText, answer(device_.language));
    java.set(kCross, "cross_getCountry", kText, answer(device_.country));
    java.set(kGdpr, "gdpr_getLanguage", kText, answer(device_.language));
    java.set(kGdpr, "gdpr_getCountry", kText, answer(device_.country));

    // "paymentId|extraText|productId|noGrant|extraValue"; "0" when nothing is pending.
    java.set(kJniMethods, "getPayment", kText, [this](const std::vector<android::JavaArg>&) {
        if (store_.pending().empty()) return android::JavaValue("0");
        // Payment 7 for gold_1 reads "7||gold_1|0|0", with the extra text left empty. Only the
        // front payment is shown; those behind it wait until the store no longer lists it first.
        const StorePayment& p = store_.pending().front();
        return android::JavaValue(std::to_string(p.id) + "||" + p.productId + "|0|0");
    });
    // The store's dialog opens; the script answers it with `pay` or `pay cancel`.
    java.set(kJniMethods, "purchase", "(Ljava/lang/String;Ljava/lang/String;I)V",
             [](const std::vector<android::JavaArg>& args) {
                 // The first argument is not read. An argument that is absent or of another type
                 // gives null here and is printed as "?".
                 const auto* product = args.size() > 1 ? std::get_if<std::string>(&args[1].value) : nullptr;
                 const auto* price = args.size() > 2 ? std::get_if<int32_t>(&args[2].value) : nullptr;
                 report("store: purchase " + (product ? *product : std::string("?")) + " price " +
                        (price ? std::to_string(*price) : std::string("?")));
                 return android::JavaValue();
             });
    java.set(kJniMethods, "confirmPayment", "(I)V", [this](const std::vector<android::JavaArg>& args) {
        const auto* id = args.empty() ? nullptr : std::get_if<int32_t>(&args[0].value);
        std::string product;
        if (!id) {
            report("store: confirmPayment without an id");
        } else if (store_.confirm(*id, &product)) {
            report("store: confirmPayment " + std::to_string(*id) + " " + product);
        } else {
            report("store: confirmPayment " + std::to_string(*id) + " (not pending)");
        }
        return android::JavaValue();
    });
    // Read through `this` at each call, so a change of videoReady_ shows at once, unlike the
    // copied device texts.
    java.set(kReward, "getAdmobRewardState", "()Z",
             [this](const std::vector<android::JavaArg>&) { return android::JavaValue(videoReady_); });
}

void SimulatedJava::handPromotions() {
    if (!promotions_.moreDir.empty()) {
        JavaStrings strings;
        Java_com_velotan_util_MoreManager_NativeMoreSet(
            strings.env(), nullptr, strings.text("AOS_PACKAGE"), strings.text(promotions_.imageType),
            strings.text(device_.country), strings.text(PromotionLists::kOwnPackage),
            strings.text(PromotionLists::kMoreAddress), promotions_.moreRowLayout ? 0 : 1, 0);
        report("java: more-games catalogue handed, " + std::string(PromotionLists::kMoreAddress) + " served from " +
               promotions_.moreDir);
        // Handed after the catalogue and only along with it: with `moreDir` empty the installed
        // packages are not handed either.
        for (const std::string& package : promotions_.installed) {
            Java_com_velotan_util_MoreManager_NativeInstallPackage(strings.env(), nullptr, strings.text(package));
            report("java: installed package " + package);
        }
    }
    if (!promotions_.crossDir.empty()) {
        std::ifstream in(std::filesystem::path(promotions_.crossDir) / PromotionLists::kCrossList, std::ios::binary);
        if (!in) {
            report("java: no cross-promotion list " + std::string(PromotionLists::kCrossList) + " in " +
                   promotions_.crossDir);
            return;
        }
        const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string extension = promotions_.imageType;
        // The function holds its own copies of the list and the extension, so it depends on
        // neither this object nor these locals when the scheduler runs it. The list goes in last,
        // after the extension and the CDN flag.
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread([list, extension] {
            CrossManager* cross = CrossManager::getInstance();
            cross->setCrossImgExt(extension);
            cross->setCrossCDNEnable(true);
            cross->setCrossCDNJson(list);
        });
        report("java: cross-promotion list handed from " + promotions_.crossDir);
    }
}

// Empties the whole shared table, not only what install put there.
void SimulatedJava::uninstall() { android::JavaHandlers::instance().clear(); }

int32_t SimulatedJava::pay(const std::string& productId) { return store_.pay(productId); }

void SimulatedJava::cancelPayments() { store_.cancel(); }

}  // namespace host
