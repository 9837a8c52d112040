#pragma once
// Calls from the game to the app's Java side. Each looks its Java static method up at the
// moment of the call and falls back to a neutral answer (nothing, 0, false, an empty text, a
// Payment with paymentId 0) when the method is missing, throws or answers Java null.

#include <cstdint>
#include <string>

#include <json/value.h>

// A pending store payment as the Java side reports it.
struct Payment {
    int32_t paymentId = 0;   // 0: nothing pending; handed back to confirmPayment
    int32_t noGrant = 0;     // non-zero: confirm without granting the product
    int32_t extraValue = 0;  // carried, not read by the game
    std::string extraText;   // carried, not read by the game
    std::string productId;   // store product id; compare without regard to case

    Payment() = default;
    Payment(const Payment&) = default;
    Payment& operator=(const Payment&) = default;
    Payment(Payment&& other) noexcept { *this = std::move(other); }
    // Takes the numbers and the texts; the source's texts are left empty.
    Payment& operator=(Payment&& other) noexcept {
        if (this == &other) return *this;
        paymentId = other.paymentId;
        noGrant = other.noGrant;
        extraValue = other.extraValue;
        extraText = std::move(other.extraText);
        productId = std::move(other.productId);
        other.extraText.clear();
        other.productId.clear();
        return *this;
    }
};

// Reads a "paymentId|extraText|productId|noGrant|extraValue" reply; missing fields stay empty
// or 0, numbers are read like strtol (no digits gives 0).
Payment parsePayment(const std::string& text);

// --- purchases ---------------------------------------------------------------------------------
void purchase(const std::string& a, const std::string& productId, int n);
Payment getPayment();
void confirmPayment(int paymentId);

// The synchronous game-service command channel: sends `request` as styled JSON text to
// AppActivity.vlPlayGameMessage and answers the parsed reply. When the method is missing or
// its reply does not parse, the answer holds "ret_code": "50001".
Json::Value vlPlayGameMessage(const Json::Value& request);

// --- advertising wall --------------------------------------------------------------------------
int checkTapjoy();
void engageTapjoy();
void openTapjoy();

// --- links, device, notices ----------------------------------------------------------------------
void goWithVel();
void checkSoundMode();
void plusBtn_visible(bool a, bool b);
void plusBtn_pos(float a, float b, float c, float d, float e, float f);
void vibrateJNI(int64_t milliseconds);
void vibrateWithPatternJNI(const int64_t pattern[4], int repeat);
void cancelVibrateJNI();
void checkAgree();
void goUpdate(int kind, const std::string& text);
void goMarketApp(int store, const std::string& packageName);
void goGoogleVelotan();
void goVelotan(int kind);
void goVelotanYouTube();
bool checkNet();
void openUrl(const std::string& url);
void kkoCSMailTo(const std::string& text);
void toast(const std::string& text);
void toastLong(const std::string& text);
std::string getDeviceId();
std::string getPhoneNumber();
void showHeap();
// The game's own store page.
void gomyapp();
void goshare(int kind);

// --- advertisements --------------------------------------------------------------------------
void createMidAd();
int showMidAd(int placement);
void hideMidAd();
void createFullAD();
void showFullAd();
void showAd(int kind);
void hideAd();
void showRewardVideo();
bool getRewardVideoState();

// --- analytics and tracking ------------------------------------------------------------------
void sendPaymentInfo(const std::string& a, const std::string& b, const std::string& c, float value,
                     const std::string& d);
void sendTrackerInfo(const std::string& screen, const std::string& area, const std::string& action,
                     const std::string& detail, int64_t count);
void sendTrackerScreenInfo(const std::string& screen);
void sendAnalytics(const std::string& event, const std::string& json);
// The analytics event "spend_virtual_currency": `item` bought with `amount` of a virtual
// currency ("ruby" or "gold").
void sendSpendVirtualCurrency(const std::string& item, const std::string& currency, int amount);
void sendUserProperty(const std::string& name, const std::string& value);
void setSubscribeTopic(const std::string& topic);
void setUnsubscribeTopic(const std::string& topic);
