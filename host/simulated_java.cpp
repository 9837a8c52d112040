#include "host/simulated_java.h"

#include "platform/android/java_handlers.h"

namespace host {

namespace {

constexpr const char* kJniMethods = "com/velotan/util/JniMethods";
constexpr const char* kCross = "com/velotan/util/CrossManager";
constexpr const char* kGdpr = "com/velotan/util/GdprManager";
constexpr const char* kReward = "com/velotan/util/AdmobReward";
constexpr const char* kText = "()Ljava/lang/String;";

}  // namespace

void SimulatedJava::install(const DeviceProfile& device) {
    device_ = device;
    auto& java = android::JavaHandlers::instance();
    java.clear();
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
        if (payments_.empty()) return android::JavaValue("0");
        const PendingPayment& p = payments_.front();
        return android::JavaValue(std::to_string(p.id) + "||" + p.productId + "|0|0");
    });
    java.set(kJniMethods, "confirmPayment", "(I)V", [this](const std::vector<android::JavaArg>& args) {
        const auto* id = args.empty() ? nullptr : std::get_if<int32_t>(&args[0].value);
        if (id) std::erase_if(payments_, [&](const PendingPayment& p) { return p.id == *id; });
        return android::JavaValue();
    });
    java.set(kReward, "getAdmobRewardState", "()Z",
             [this](const std::vector<android::JavaArg>&) { return android::JavaValue(videoReady_); });
}

void SimulatedJava::uninstall() { android::JavaHandlers::instance().clear(); }

void SimulatedJava::pay(const std::string& productId) { payments_.push_back({nextPaymentId_++, productId}); }

void SimulatedJava::cancelPayments() { payments_.clear(); }

}  // namespace host
