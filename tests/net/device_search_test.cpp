#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "link/app_state.h"
#include "general/device_search.h"
#include "link/messages.h"
#include "testing/virtual_event_loop.h"
#include "support/hex_text.h"
#include "support/recording_window.h"

namespace mc {
namespace {

using test::kIpListId;
using test::kReceivedLogId;
using test::RecordingWindow;
using Bytes = std::vector<std::uint8_t>;

// A UDP endpoint that logs what is done to it and hands out the datagrams a test delivers,
// each announced to the owner as kSocketRead, the way the real one is.
class FakeUdp : public UdpSocket {
public:
    FakeUdp(EventLoop& loop, std::vector<std::string>& calls, bool bindOk, bool selectOk)
        : loop_(loop), calls_(calls), bindOk_(bindOk), selectOk_(selectOk) {}

    SocketHandle Handle() const override { return 7; }
    bool Bind(const std::string& ip, std::uint16_t port) override {
        calls_.push_back("bind " + ip + ":" + std::to_string(port));
        return bindOk_;
    }
    bool EnableBroadcast() override {
        calls_.push_back("broadcast");
        return true;
    }
    // Remembers the window and message that Deliver() posts to, even when the call is set to fail.
    // Registration therefore has to come before any delivery.
    bool AsyncSelect(Window& owner, MessageId msg, int events) override {
        char text[32];
        // Gives text such as "select 0x415 1", where the last number is the event mask, FD_READ
        // being 1.
        std::snprintf(text, sizeof text, "select %#x %d", msg, events);
        calls_.push_back(text);
        owner_ = owner.Handle();
        msg_ = msg;
        return selectOk_;
    }
    int SendTo(const std::string& ip, std::uint16_t port,
               std::span<const std::uint8_t> bytes) override {
        calls_.push_back("send " + ip + ":" + std::to_string(port) + " " + test::HexText(bytes));
        return static_cast<int>(bytes.size());
    }
    // Takes one whole datagram per call; what does not fit in the caller's buffer is lost with it.
    // An empty queue gives -1, like a failed receive.
    int Receive(std::span<std::uint8_t> bytes) override {
        if (queue_.empty()) return -1;
        Bytes next = std::move(queue_.front());
        queue_.pop_front();
        std::size_t n =
            std::min(next.size(), bytes.size());  // a datagram is truncated, never split
        std::copy_n(next.begin(), n, bytes.begin());
        return static_cast<int>(n);
    }
    void Close() override { calls_.push_back("close"); }

    void Deliver(Bytes datagram) {
        queue_.push_back(std::move(datagram));
        loop_.Post(owner_, msg_, Handle(), MakeLParam(kSocketRead, 0));
    }
    std::size_t Queued() const { return queue_.size(); }

private:
    EventLoop& loop_;
    // Refers to the network's log, so entries outlive this endpoint and continue in the one that
    // replaces it.
    std::vector<std::string>& calls_;
    bool bindOk_, selectOk_;
    WindowId owner_ = 0;
    MessageId msg_ = 0;
    std::deque<Bytes> queue_;
};

class FakeNetwork : public Network {
public:
    explicit FakeNetwork(EventLoop& loop) : loop_(loop) {}
    std::unique_ptr<TcpSocket> CreateTcp() override { return nullptr; }
    std::vector<std::string> BroadcastAddresses() const override { return broadcasts; }
    // The flags are read at this moment, so a test has to set them before it starts the search.
    std::unique_ptr<UdpSocket> CreateUdp() override {
        if (createFails) {
            calls.push_back("create failed");
            return nullptr;
        }
        calls.push_back("create");
        auto socket = std::make_unique<FakeUdp>(loop_, calls, bindOk, selectOk);
        // Not an owner: the endpoint belongs to the caller, and this pointer is good only until
        // the caller destroys it. When creation fails it keeps its earlier value.
        last = socket.get();
        return socket;
    }

    std::vector<std::string> calls;
    std::vector<std::string> broadcasts{kLimitedBroadcast};
    FakeUdp* last = nullptr;
    bool createFails = false, bindOk = true, selectOk = true;

private:
    EventLoop& loop_;
};

// Builds a reply with the MAC in bytes 0 to 5, the IP address in 6 to 9, the marker 77 88 in 18
// and 19, and zeros elsewhere. With the marker, length must be at least 20, or the writes run past
// the end.
Bytes Reply(std::array<std::uint8_t, 6> mac, std::array<std::uint8_t, 4> ip,
            std::size_t length = 64, bool marker = true) {
    Bytes bytes(length, 0x00);
    std::copy(mac.begin(), mac.end(), bytes.begin());
    std::copy(ip.begin(), ip.end(), bytes.begin() + 6);
    if (marker) {
        bytes[18] = 0x77;
        bytes[19] = 0x88;
    }
    return bytes;
}
Bytes Repeat(std::uint8_t b, std::size_t n) {
    return Bytes(n, b);
}
Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Copies from up to but not including to, so slices 0 to 30 and 30 to 64 join up without overlap.
// Both must lie within the bytes.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t to) {
    return Bytes(b.begin() + from, b.begin() + to);
}

const Bytes kRequest = {0x61};
const std::array<std::uint8_t, 6> kMac1 = {0x00, 0x11, 0x22, 0x33, 0xAA, 0xBB};
const std::array<std::uint8_t, 6> kMac2 = {0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0xFF};

class DeviceSearchTest : public ::testing::Test {
protected:
    DeviceSearchTest() {
        // Stands in for the page's own dispatch: the search only learns of a datagram when this
        // hands it the message's lParam, which carries the event code.
        page.onMessage = [this](const test::Received& r) {
            if (r.msg == WM_DISCOVERY_READ) search.OnDiscoveryRead(r.lParam);
        };
    }

    // Runs a search and lets its request come back, as it does on a real network.
    void SearchAndHearOwnRequest() {
        search.Search();
        loop.RunUntilIdle();
        // Drops the entries made by starting the search, so that a test sees only the calls that
        // follow.
        network.calls.clear();
    }
    // Needs a search that has created its endpoint, since last is null before that. Running the
    // loop until idle means the datagram has been handled when this returns.
    void Deliver(Bytes datagram) {
        network.last->Deliver(std::move(datagram));
        loop.RunUntilIdle();
    }

    // Members are built in this order and destroyed in reverse. The loop comes first and the
    // search last because the search refers to the state, network and page, and those in turn use
    // the loop.
    VirtualEventLoop loop;
    AppState state;
    FakeNetwork network{loop};
    RecordingWindow page{loop, test::IpListAndReceivedLog()};
    RecordingWindow mainWindow{loop};
    std::vector<std::string> notices;
    CDeviceSearch search{state,
                         network,
                         page,
                         {kIpListId, kReceivedLogId},
                         mainWindow.Handle(),
                         {[this] {
                              // Logs the list's length at the moment the link is dropped, which
                              // shows whether the list was emptied before or after.
                              network.calls.push_back("drop link, list " +
                                                      std::to_string(page.ListCount(kIpListId)));
                          },
                          [this](const std::string& text) { notices.push_back(text); }}};
};

struct ParseCase {
    const char* name;
    std::vector<Bytes> datagrams;        // after the search's own request
    std::vector<std::size_t> collected;  // bytes held after each datagram
    std::vector<std::string> ips;        // "Matrix  IP" entries, in order
    std::vector<std::string> macs;       // DeviceTable
};

TEST_F(DeviceSearchTest, RepliesAreCollectedAndDecodedByTheFiftyByteRule) {
    const Bytes first = Reply(kMac1, {192, 168, 1, 10});
    // Bytes 18 and 19 read 77 77 88 here, so the reply still carries a marker once shifted.
    Bytes macStartsWithRequestByte =
        Reply({0x61, 0x11, 0x22, 0x33, 0x44, 0x55}, {0xC0, 0xA8, 0x00, 0x64});
    // With the leading 0x61 skipped, decoding starts one byte late: the MAC takes in the first
    // address byte and becomes 1122334455C0, and the address is read from bytes 7 to 10 as A8 00
    // 64 07, or 168.0.100.7. This byte supplies the final 7.
    macStartsWithRequestByte[10] = 0x07;
    macStartsWithRequestByte[19] = 0x77;
    macStartsWithRequestByte[20] = 0x88;

    // Bytes are held until there are enough to decode, then the count returns to 0. In the split
    // reply, 1 + 30 = 31 bytes wait and 34 more make 65, which are decoded. In the short reply, 41
    // + 64 = 105 bytes yield one device only. The row at the buffer's end fills it exactly, 1 +
    // 1003 + 20 = 1024, with the marker in the last two bytes. In the over-long row, 49 zeros come
    // first, so the place for the marker holds zeros and nothing is listed.
    const ParseCase cases[] = {
        {"own request, then one device",
         {kRequest, Reply(kMac1, {0xC0, 0xA8, 0x00, 0x64})},
         {1, 0},
         {"192.168.0.100"},
         {"00112233AABB"}},
        {"reply split over two datagrams",
         {kRequest, Slice(first, 0, 30), Slice(first, 30, 64)},
         {1, 31, 0},
         {"192.168.1.10"},
         {"00112233AABB"}},
        {"short reply decoded with the next; the rest is dropped",
         {kRequest, Reply(kMac1, {10, 0, 0, 1}, 40), Reply(kMac2, {10, 0, 0, 2})},
         {1, 41, 0},
         {"10.0.0.1"},
         {"00112233AABB"}},
        {"two devices in arrival order",
         {kRequest, Reply(kMac1, {10, 0, 0, 1}), Reply(kMac2, {10, 0, 0, 2})},
         {1, 0, 0},
         {"10.0.0.1", "10.0.0.2"},
         {"00112233AABB", "0C0D0E0F10FF"}},
        {"reply without the marker",
         {kRequest, Reply(kMac1, {10, 0, 0, 1}, 64, false)},
         {1, 0},
         {},
         {}},
        {"MAC beginning with the request byte is read shifted by one",
         {kRequest, macStartsWithRequestByte},
         {1, 0},
         {"168.0.100.7"},
         {"1122334455C0"}},
        {"nothing but request bytes", {kRequest, Repeat(0x61, 60)}, {1, 0}, {}, {}},
        {"reply at the very end of the buffer, behind request bytes",
         {kRequest, Join(Repeat(0x61, 1003), Slice(first, 0, 20))},
         {1, 0},
         {"192.168.1.10"},
         {"00112233AABB"}},
        {"too few bytes behind the request bytes",
         {kRequest, first, Join(Repeat(0x61, 1020), Slice(first, 0, 4))},
         {1, 0, 0},
         {"192.168.1.10"},
         {"00112233AABB"}},
        {"over-long datagram",
         {Repeat(0x00, 49), Join(first, Repeat(0x01, 2000))},
         {49, 0},
         {},
         {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list, the table and the held bytes, so that the rows can share one fixture.
        search.Search();
        for (std::size_t i = 0; i < c.datagrams.size(); ++i) {
            Deliver(c.datagrams[i]);
            EXPECT_EQ(search.Collected(), c.collected[i]) << "after datagram " << i;
        }
        EXPECT_EQ(page.Item(kIpListId).items, c.ips);
        ASSERT_EQ(state.deviceTable.count, c.macs.size());
        for (std::size_t i = 0; i < c.macs.size(); ++i)
            EXPECT_EQ(state.deviceTable.macs[i], c.macs[i]);
        // The first device found becomes the selected one and supplies the address and MAC in the
        // state. With none found the selection is -1 and both stay empty.
        EXPECT_EQ(page.ListSelection(kIpListId), c.ips.empty() ? -1 : 0);
        EXPECT_EQ(state.deviceIp, c.ips.empty() ? "" : c.ips[0]);
        EXPECT_EQ(state.deviceMac, c.macs.empty() ? "" : c.macs[0]);
        // One notification is sent for each device listed, so a reply that is not listed must not
        // cause one.
        EXPECT_EQ(mainWindow.Count(WM_NETCONFIG_NOTIFY), static_cast<int>(c.ips.size()));
        for (const test::Received& r : mainWindow.got) EXPECT_EQ(r.wParam, 2u);

        mainWindow.got.clear();
        // Cleared by hand because a row without devices expects both to be empty, whatever the row
        // before it found.
        state.deviceIp.clear();
        state.deviceMac.clear();
    }
}

TEST_F(DeviceSearchTest, ReceivedLogShowsEveryStoredByteThirteenToALine) {
    SearchAndHearOwnRequest();
    Bytes bytes;
    // Fourteen bytes are one more than a line holds, so the last one has to appear after the line
    // break. They are also too few to be decoded.
    for (int i = 1; i <= 14; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    Deliver(bytes);
    EXPECT_EQ(page.ItemText(kReceivedLogId), "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D \r\n0E ");
}

TEST_F(DeviceSearchTest, BytesBeyondTheBufferAreNeitherStoredNorLogged) {
    SearchAndHearOwnRequest();
    Deliver(Repeat(0x00, 48));  // 49 held with the request
    Deliver(Repeat(0x01, 1500));
    const std::string& log = page.ItemText(kReceivedLogId);
    // Each logged byte is followed by one space, so counting spaces counts bytes. 1548 were
    // delivered here, and 1024 is where the buffer ends.
    EXPECT_EQ(std::count(log.begin(), log.end(), ' '), 1024);
    EXPECT_EQ(search.Collected(), 0u);
}

TEST_F(DeviceSearchTest, SearchStartsOverAndBroadcastsTheRequest) {
    // The first search leaves an open endpoint and a listed device behind, so that the second has
    // something to close and clear.
    search.Search();
    Deliver(kRequest);
    Deliver(Reply(kMac1, {10, 0, 0, 1}));
    ASSERT_EQ(page.ListCount(kIpListId), 1);
    network.calls.clear();

    search.Search();
    // The order matters: the list is already empty when the link drops, the old endpoint is closed
    // before the new one binds the same port, and broadcasting and read events are set up before
    // the request goes out, so that an early answer is not missed.
    EXPECT_EQ(network.calls, (std::vector<std::string>{
                                 "drop link, list 0", "close", "create", "bind 0.0.0.0:30600",
                                 "broadcast", "select 0x415 1", "send 255.255.255.255:30600 61"}));
    EXPECT_EQ(state.deviceTable.count, 0);
    EXPECT_EQ(state.deviceTable.macs[0], "");
    EXPECT_TRUE(notices.empty());
}

TEST_F(DeviceSearchTest, EndpointThatCannotBeMadeShowsSearchFailed) {
    struct Case {
        const char* name;
        bool createFails, bindOk;
    };
    for (const Case c : {Case{"no socket", true, true}, Case{"port not bindable", false, false}}) {
        SCOPED_TRACE(c.name);
        network.createFails = c.createFails;
        network.bindOk = c.bindOk;
        notices.clear();
        page.timerTicks.clear();
        network.calls.clear();
        // Taken afresh for each row, since the virtual clock keeps the time that earlier rows have
        // used up.
        std::int64_t start = loop.NowMs();

        search.Search();
        EXPECT_EQ(notices, std::vector<std::string>{"Search failed"});
        // rfind with position 0 matches only at the start of the text, so this checks that no
        // entry is a send.
        EXPECT_TRUE(
            std::none_of(network.calls.begin(), network.calls.end(),
                         [](const std::string& call) { return call.rfind("send", 0) == 0; }));
        loop.RunFor(kNoticeMs);
        ASSERT_FALSE(page.timerTicks.empty());
        EXPECT_EQ(page.timerTicks[0], std::make_pair(kSearchNoticeTimer, start + kNoticeMs));
        // Stops the timer so that a tick left over from this row cannot be the first one recorded
        // in the next.
        page.KillTimer(kSearchNoticeTimer);
    }
}

TEST_F(DeviceSearchTest, FailedRegistrationStopsSilently) {
    network.selectOk = false;
    search.Search();
    // The registration is the last entry, which proves that no request was sent after it failed.
    EXPECT_EQ(network.calls.back(), "select 0x415 1");
    EXPECT_TRUE(notices.empty());
}

TEST_F(DeviceSearchTest, OnlyReadEventsReceive) {
    SearchAndHearOwnRequest();
    std::size_t before = search.Collected();
    Bytes reply = Reply(kMac1, {10, 0, 0, 1});
    network.last->Deliver(reply);
    search.OnDiscoveryRead(MakeLParam(kSocketClose, 0));
    EXPECT_EQ(search.Collected(), before);
    loop.RunUntilIdle();  // the real kSocketRead that Deliver posted
    EXPECT_EQ(page.ListCount(kIpListId), 1);
}

// On a machine with two LANs the request goes to each, and a device heard on both (or by
// both broadcasts) answers twice: it is listed once. Another device that shares its MAC but
// not its address is still listed.
TEST_F(DeviceSearchTest, EveryLanIsAskedAndEachDeviceListedOnce) {
    // Set before the search starts, which sends one request to each address in this order.
    network.broadcasts = {kLimitedBroadcast, "10.77.0.255", "192.168.5.255"};
    search.Search();
    EXPECT_EQ((std::vector<std::string>(network.calls.end() - 3, network.calls.end())),
              (std::vector<std::string>{"send 255.255.255.255:30600 61", "send 10.77.0.255:30600 61",
                                        "send 192.168.5.255:30600 61"}));
    // One request comes back per broadcast, so three 0x61 bytes are held ahead of the first reply
    // and must be skipped when it is decoded.
    for (int i = 0; i < 3; ++i) Deliver(kRequest);
    Deliver(Reply(kMac1, {10, 77, 0, 2}));
    Deliver(Reply(kMac1, {10, 77, 0, 2}));
    Deliver(Reply(kMac2, {192, 168, 5, 9}));
    // Same MAC as the first device but another address, so it counts as a new entry. Only the
    // second reply repeats both, which leaves three entries and three notifications from four
    // replies.
    Deliver(Reply(kMac1, {192, 168, 5, 3}));

    EXPECT_EQ(page.Item(kIpListId).items, (std::vector<std::string>{"10.77.0.2", "192.168.5.9", "192.168.5.3"}));
    EXPECT_EQ(state.deviceTable.count, 3);
    EXPECT_EQ(state.deviceTable.macs[1], "0C0D0E0F10FF");
    // Devices found later do not take the place of the first one as the chosen device.
    EXPECT_EQ(state.deviceIp, "10.77.0.2");
    EXPECT_EQ(mainWindow.Count(WM_NETCONFIG_NOTIFY), 3);
}

}  // namespace
}  // namespace mc
