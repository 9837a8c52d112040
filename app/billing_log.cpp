#include "app/billing_log.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#ifndef GRENDMOOR_BILLLOG_HOST
#define GRENDMOOR_BILLLOG_HOST ""
#endif
#ifndef GRENDMOOR_BILLLOG_MASK
#define GRENDMOOR_BILLLOG_MASK 0x5A
#endif

std::string g_strPhoneNo;
std::string g_strGameKind;
std::string g_strBillCode;
int g_billMoney = 0;
bool g_billTest = false;
UMutex g_bill_MutexLock;

namespace {

std::mutex settingsMutex;
BillLogSettings settings{GRENDMOOR_BILLLOG_HOST, 34500, 34599, static_cast<uint8_t>(GRENDMOOR_BILLLOG_MASK)};

// The report threads, joined by BillLog_Join or at exit, so none outlives the globals it reads.
struct Reports {
    std::mutex mutex;
    std::vector<std::thread> threads;
    void joinAll() {
        std::vector<std::thread> running;
        {
            std::lock_guard<std::mutex> lock(mutex);
            running.swap(threads);
        }
        for (std::thread& thread : running)
            if (thread.joinable()) thread.join();
    }
    ~Reports() { joinAll(); }
};
Reports& reports() {
    static Reports instance;
    return instance;
}

void putInt(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value >> 24);
    out[at + 1] = static_cast<uint8_t>(value >> 16);
    out[at + 2] = static_cast<uint8_t>(value >> 8);
    out[at + 3] = static_cast<uint8_t>(value);
}

void putText(std::vector<uint8_t>& out, size_t at, size_t width, const std::string& text) {
    std::memcpy(out.data() + at, text.data(), std::min(width, text.size()));
}

}  // namespace

BillLogSettings billLogSettings() {
    std::lock_guard<std::mutex> lock(settingsMutex);
    return settings;
}

void setBillLogSettings(const BillLogSettings& value) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings = value;
}

int32_t _billmakeint(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return static_cast<int32_t>((uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d));
}

bool _billsend(int socket, const char* data, int length) {
    while (length > 0) {
        const ssize_t sent = ::send(socket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        length -= static_cast<int>(sent);
    }
    return true;
}

std::vector<uint8_t> billMakePacket(const std::string& phone, const std::string& gameKind,
                                    const std::string& billCode, int amount, uint8_t mask) {
    std::vector<uint8_t> packet(40, 0);
    std::memcpy(packet.data(), "VL06", 4);
    putInt(packet, 4, 32);
    putText(packet, 8, 12, phone);
    putText(packet, 20, 4, gameKind);
    putText(packet, 24, 12, billCode);
    putInt(packet, 36, static_cast<uint32_t>(amount));
    for (size_t i = 8; i < packet.size(); ++i) packet[i] ^= mask;
    return packet;
}

void BillthreadFunc(const BillReport& report) {
    const BillLogSettings& where = report.settings;
    if (where.host.empty()) return;
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) return;
    // The time-outs go on before connecting as well, so an unanswering host cannot hold the thread.
    timeval timeout{5, 0};
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(where.host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        ::close(sock);
        return;
    }
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, std::min(sizeof address, static_cast<size_t>(found->ai_addrlen)));
    freeaddrinfo(found);
    address.sin_family = AF_INET;
    address.sin_port = htons(report.test ? where.testPort : where.port);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return;
    }
    const std::vector<uint8_t> packet = billMakePacket(report.phone, report.gameKind, report.billCode, report.amount, where.mask);
    _billsend(sock, reinterpret_cast<const char*>(packet.data()), static_cast<int>(packet.size()));
    ::close(sock);
}

void BillLog_Connect(const std::string& phone, const std::string& gameKind, const std::string& billCode, int amount,
                     bool test) {
    g_strPhoneNo = phone;
    g_strGameKind = gameKind;
    g_strBillCode = billCode;
    g_billMoney = amount;
    g_billTest = test;
    BillReport report{phone, gameKind, billCode, amount, test, billLogSettings()};
    Reports& all = reports();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.threads.emplace_back([report = std::move(report)] { BillthreadFunc(report); });
}

void BillLog_Close() {}

void BillLog_Join() { reports().joinAll(); }
