#include "app/billing_log.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Accepts one connection on 127.0.0.1 and keeps every byte until the peer closes; gives up after
// a few seconds, so a report that never comes cannot hang the test.
class OneShotTcpServer {
public:
    OneShotTcpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 1) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~OneShotTcpServer() {
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    uint16_t port() const { return port_; }
    // Waits for the server to end and returns what it received.
    std::vector<uint8_t> received() {
        if (thread_.joinable()) thread_.join();
        return bytes_;
    }
    bool connected() {
        received();
        return connected_;
    }

private:
    void run() {
        pollfd wait{listener_, POLLIN, 0};
        if (::poll(&wait, 1, 4000) != 1) return;
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        connected_ = true;
        uint8_t buffer[256];
        for (;;) {
            pollfd in{connection, POLLIN, 0};
            if (::poll(&in, 1, 4000) != 1) break;
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            bytes_.insert(bytes_.end(), buffer, buffer + got);
        }
        ::close(connection);
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    bool connected_ = false;
    std::vector<uint8_t> bytes_;
    std::thread thread_;
};

std::vector<uint8_t> unmasked(std::vector<uint8_t> packet, uint8_t mask) {
    for (size_t i = 8; i < packet.size(); ++i) packet[i] ^= mask;
    return packet;
}

std::string field(const std::vector<uint8_t>& packet, size_t at, size_t width) {
    return std::string(packet.begin() + static_cast<long>(at), packet.begin() + static_cast<long>(at + width));
}

TEST(BillingLog, PacketLayout) {
    const uint8_t mask = 0xA5;
    const std::vector<uint8_t> packet =
        unmasked(billMakePacket("010123456789012", "ab", "CODE-1234567890", 0x01020304, mask), mask);
    ASSERT_EQ(packet.size(), 40u);
    EXPECT_EQ(field(packet, 0, 4), "VL06");
    EXPECT_EQ(field(packet, 4, 4), std::string("\0\0\0\x20", 4));
    EXPECT_EQ(field(packet, 8, 12), "010123456789") << "a phone number is cut to 12 bytes";
    EXPECT_EQ(field(packet, 20, 4), std::string("ab\0\0", 4));
    EXPECT_EQ(field(packet, 24, 12), "CODE-1234567");
    EXPECT_EQ(field(packet, 36, 4), "\x01\x02\x03\x04");
    // The header stays in the clear, the body is masked.
    const std::vector<uint8_t> raw = billMakePacket("", "", "", 0, mask);
    EXPECT_EQ(field(raw, 0, 4), "VL06");
    EXPECT_EQ(raw[8], mask);
    EXPECT_EQ(_billmakeint(0x80, 0, 0, 1), static_cast<int32_t>(0x80000001u));
}

TEST(BillingLog, ReportGoesToTheLivePortOrTheTestPort) {
    const BillLogSettings saved = billLogSettings();
    for (bool test : {false, true}) {
        OneShotTcpServer live, trial;
        ASSERT_NE(live.port(), 0);
        ASSERT_NE(trial.port(), 0);
        setBillLogSettings({"127.0.0.1", live.port(), trial.port(), 0x3C});
        BillLog_Connect("01099998888", "GM", "RUBY100", 3300, test);
        BillLog_Join();
        OneShotTcpServer& chosen = test ? trial : live;
        EXPECT_EQ(chosen.received(), billMakePacket("01099998888", "GM", "RUBY100", 3300, 0x3C)) << test;
        // Poke the other server so it ends at once, then check it saw only the poke.
        OneShotTcpServer& other = test ? live : trial;
        const int poke = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(other.port());
        ASSERT_EQ(::connect(poke, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(poke);
        EXPECT_TRUE(other.received().empty()) << test;
    }
    setBillLogSettings(saved);
}

// Connects to `port` on 127.0.0.1 and closes at once, so a waiting OneShotTcpServer ends.
void poke(uint16_t port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(socket);
}

TEST(BillingLog, OverlappingReportsEachSendTheirOwnRecordWithTheSettingsOfTheirStart) {
    const BillLogSettings saved = billLogSettings();
    OneShotTcpServer first, second;
    ASSERT_NE(first.port(), 0);
    ASSERT_NE(second.port(), 0);
    setBillLogSettings({"127.0.0.1", first.port(), first.port(), 0x11});
    BillLog_Connect("01011112222", "G1", "RUBY60", 3000, false);
    setBillLogSettings({"127.0.0.1", second.port(), second.port(), 0x22});
    BillLog_Connect("01033334444", "G2", "RUBY100", 5000, true);
    BillLog_Join();
    EXPECT_EQ(first.received(), billMakePacket("01011112222", "G1", "RUBY60", 3000, 0x11));
    EXPECT_EQ(second.received(), billMakePacket("01033334444", "G2", "RUBY100", 5000, 0x22));
    setBillLogSettings(saved);
}

TEST(BillingLog, AnUnsetHostSendsNothingAndAnUnreachableOneDoesNotStopTheNextReport) {
    const BillLogSettings saved = billLogSettings();
    OneShotTcpServer server;
    ASSERT_NE(server.port(), 0);
    setBillLogSettings({"", server.port(), server.port(), 0});
    BillLog_Connect("1", "2", "3", 4, false);
    BillLog_Join();
    poke(server.port());
    EXPECT_TRUE(server.received().empty()) << "only the poke came";

    OneShotTcpServer next;
    ASSERT_NE(next.port(), 0);
    setBillLogSettings({"127.0.0.1", 1, 1, 0});  // nothing listens on port 1
    BillLog_Connect("1", "2", "3", 4, false);
    setBillLogSettings({"127.0.0.1", next.port(), next.port(), 0});
    BillLog_Connect("5", "6", "7", 8, false);
    BillLog_Join();
    EXPECT_EQ(next.received(), billMakePacket("5", "6", "7", 8, 0));
    setBillLogSettings(saved);
}

}  // namespace
