#pragma once
// The billing log: one purchase record sent as a 40-byte packet over TCP to a logging server, on a
// thread of its own. Each report thread works on its own copy of the record and of the settings
// taken when the report was started, so reports may overlap. The globals keep the last record
// started, for the main thread only.

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "kit/u_thread.h"

extern std::string g_strPhoneNo;
extern std::string g_strGameKind;
extern std::string g_strBillCode;
extern int g_billMoney;
extern bool g_billTest;
extern UMutex g_bill_MutexLock;

// Where the log goes and the mask of the packet body; the defaults are the build's settings.
struct BillLogSettings {
    std::string host;
    uint16_t port = 34500;
    uint16_t testPort = 34599;
    uint8_t mask = 0;
};
BillLogSettings billLogSettings();
void setBillLogSettings(const BillLogSettings& settings);

void BillLog_Connect(const std::string& phone, const std::string& gameKind, const std::string& billCode, int amount,
                     bool test);
void BillLog_Close();

// Waits for the reports started so far to end (tests and shutdown).
void BillLog_Join();

// One report as it was started.
struct BillReport {
    std::string phone;
    std::string gameKind;
    std::string billCode;
    int amount = 0;
    bool test = false;
    BillLogSettings settings;
};
void BillthreadFunc(const BillReport& report);
bool _billsend(int socket, const char* data, int length);
int32_t _billmakeint(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

// The 40-byte packet of the given values, body masked.
std::vector<uint8_t> billMakePacket(const std::string& phone, const std::string& gameKind,
                                    const std::string& billCode, int amount, uint8_t mask);
