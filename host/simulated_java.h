#pragma once
// The app's Java side as the host plays it: answers for the static calls the game makes whose
// neutral answer would not do (device language, country and id, pending payments, the rewarded
// video's state), installed as android::JavaHandlers. Every other call stays unanswered, so the
// game gets the neutral result it has on a phone without that service; the handlers' call log
// still records it for the host to print.

#include <cstdint>
#include <deque>
#include <string>

namespace host {

struct DeviceProfile {
    std::string language = "en";
    std::string country = "US";
    std::string uuid = "host-0000-0000-0000-000000000001";
};

class SimulatedJava {
public:
    // Installs the handlers (replacing any set before) and empties the call log.
    void install(const DeviceProfile& device);
    // Removes every handler and the call log.
    static void uninstall();

    // The store reports a completed purchase of `productId` until the game confirms it.
    void pay(const std::string& productId);
    // The player backed out of the store's dialog: nothing is pending any more.
    void cancelPayments();
    size_t pendingPayments() const { return payments_.size(); }

    void setVideoReady(bool ready) { videoReady_ = ready; }
    bool videoReady() const { return videoReady_; }

private:
    struct PendingPayment {
        int32_t id;
        std::string productId;
    };

    DeviceProfile device_;
    std::deque<PendingPayment> payments_;
    int32_t nextPaymentId_ = 1;
    bool videoReady_ = false;
};

}  // namespace host
