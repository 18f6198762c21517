// The port listing asks which ports are present and opens none of them: opening a port
// disturbs its device and whoever else holds it. Only Connect opens.

#include <memory>
#include <utility>

#include "general_fixture.h"
#include "platform/port_map.h"

namespace mc::test {
namespace {

// A channel that counts its opens and otherwise is the simulated one.
class CountingChannel : public SerialChannel {
public:
    CountingChannel(std::unique_ptr<SerialChannel> inner, int& opens) : inner_(std::move(inner)), opens_(opens) {}

    bool OpenPort(Window& owner, int portNumber, int baud, char parity, int dataBits, int stopBits, int eventMask,
                  int writeBufferSize) override {
        ++opens_;
        return inner_->OpenPort(owner, portNumber, baud, parity, dataBits, stopBits, eventMask, writeBufferSize);
    }
    bool StartReader() override { return inner_->StartReader(); }
    void WriteBytes(std::span<const std::uint8_t> bytes) override { inner_->WriteBytes(bytes); }
    void StopReader() override { inner_->StopReader(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    bool ReaderAlive() const override { return inner_->ReaderAlive(); }

private:
    std::unique_ptr<SerialChannel> inner_;
    int& opens_;
};

// Counts the opens of its channels and the questions of the listing.
class OpenCountingPorts : public SerialPorts {
public:
    explicit OpenCountingPorts(SerialPorts& inner) : inner_(inner) {}
    int opens = 0;
    mutable int asks = 0;
    int watches = 0;

    std::unique_ptr<SerialChannel> CreateChannel() override {
        return std::make_unique<CountingChannel>(inner_.CreateChannel(), opens);
    }
    bool PortPresent(int portNumber) const override {
        ++asks;
        return inner_.PortPresent(portNumber);
    }
    std::unique_ptr<PortWatch> WatchPorts(EventLoop& loop, PortsChanged changed) override {
        ++watches;
        return inner_.WatchPorts(loop, std::move(changed));
    }

private:
    SerialPorts& inner_;
};

class PortListingTest : public GeneralPageTest {
protected:
    OpenCountingPorts countingPorts{ports};
    AppContext countingCtx{loop, state, network, countingPorts, boxes};

    void OpenCountedPage() {
        page = std::make_unique<CGeneralPage>(countingCtx);
        page->Create(page->PageTemplate());
        page->Show();
    }
};

TEST_F(PortListingTest, ListingShowsPresentPortsWithoutOpeningAnyAndConnectOpensTheChosenOne) {
    ports.Attach(2, device);
    ports.Attach(7, device);
    OpenCountedPage();
    loop.RunFor(2100);  // the first listing and four refreshes

    EXPECT_EQ(page->Item(kPortList).items, (std::vector<std::string>{"COM2", "COM7"}));
    EXPECT_EQ(countingPorts.opens, 0);

    page->SelectItem(kPortList, 1);
    page->Click(kSerialConnect);
    EXPECT_EQ(countingPorts.opens, 1);
    EXPECT_EQ(state.comOpen, 1);
    EXPECT_EQ(state.comPort, 7);
}

// Counts the list's changes the view would have to redraw.
class ListChanges : public WindowObserver {
public:
    int count = 0;
    void ControlChanged(Window&, int controlId, ControlChange) override { count += controlId == kPortList; }
    void WindowShown(Window&, bool) override {}
};

TEST_F(PortListingTest, AnUnchangedListIsLeftAloneAndANewPortStillArrives) {
    ports.Attach(2, device);
    OpenCountedPage();
    loop.RunFor(600);
    ListChanges changes;
    page->SetObserver(&changes);
    loop.RunFor(2000);  // four refreshes with the same port
    EXPECT_EQ(changes.count, 0);

    ports.Attach(5, device);
    loop.RunFor(500);
    EXPECT_EQ(page->Item(kPortList).items, (std::vector<std::string>{"COM2", "COM5"}));
    EXPECT_EQ(page->ListText(kPortList), "COM2");
    EXPECT_GT(changes.count, 0);
    page->SetObserver(nullptr);
}

using Ports = std::vector<std::string>;

// At rest the listing asks nothing; a port that comes or goes is listed within 0.7 s, in
// number order, the shown entry kept.
TEST_F(PortListingTest, WithNotificationsTheListingRestsAndFollowsPortsComingAndGoing) {
    ports.Attach(7, device);
    ports.Attach(2, device);
    OpenCountedPage();
    loop.RunFor(600);
    EXPECT_EQ(page->Item(kPortList).items, (Ports{"COM2", "COM7"}));

    const int asked = countingPorts.asks;
    loop.RunFor(60'000);
    EXPECT_EQ(countingPorts.asks, asked);

    ports.Attach(5, device);
    loop.RunFor(700);
    EXPECT_EQ(page->Item(kPortList).items, (Ports{"COM2", "COM5", "COM7"}));
    EXPECT_EQ(page->ListText(kPortList), "COM2");

    ports.Unplug(2);
    loop.RunFor(700);
    EXPECT_EQ(page->Item(kPortList).items, (Ports{"COM5", "COM7"}));

    // Connected, nothing is listed; after the disconnect the notifications are heard again.
    page->Click(kSerialConnect);
    ASSERT_EQ(state.comOpen, 1);
    const int connectedAsks = countingPorts.asks;
    ports.Attach(9, device);
    loop.RunFor(2000);
    EXPECT_EQ(countingPorts.asks, connectedAsks);
    page->Click(kSerialConnect);
    ASSERT_EQ(state.comOpen, 0);
    loop.RunFor(600);
    EXPECT_EQ(page->Item(kPortList).items, (Ports{"COM5", "COM7", "COM9"}));
    ports.Unplug(9);
    loop.RunFor(700);
    EXPECT_EQ(page->Item(kPortList).items, (Ports{"COM5", "COM7"}));
}

// Without notifications, or once they fail, the listing polls every 500 ms as before.
TEST_F(PortListingTest, WithoutNotificationsTheListingPolls) {
    for (bool failLater : {true, false}) {
        SCOPED_TRACE(failLater ? "notifications fail later" : "no notifications");
        ports.Attach(2, device);
        if (!failLater) ports.FailPortNotifications();
        OpenCountedPage();
        loop.RunFor(600);
        EXPECT_EQ(page->Item(kPortList).items, (Ports{"COM2"}));
        if (failLater) ports.FailPortNotifications();

        const int asked = countingPorts.asks;
        loop.RunFor(5000);
        EXPECT_GE(countingPorts.asks - asked, 9 * kLastComPort);
        EXPECT_EQ(countingPorts.watches, 1);  // a refused watch is not asked for at every listing
        ports.Attach(4, device);
        loop.RunFor(500);
        EXPECT_EQ(page->Item(kPortList).items, (Ports{"COM2", "COM4"}));
        ports.Unplug(4);
        page.reset();
        countingPorts.watches = 0;
    }
}

}  // namespace
}  // namespace mc::test
