// The port listing asks which ports are present and opens none of them: opening a port
// disturbs its device and whoever else holds it. Only Connect opens.

#include <memory>
#include <utility>

#include "general_fixture.h"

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

class OpenCountingPorts : public SerialPorts {
public:
    explicit OpenCountingPorts(SerialPorts& inner) : inner_(inner) {}
    int opens = 0;

    std::unique_ptr<SerialChannel> CreateChannel() override {
        return std::make_unique<CountingChannel>(inner_.CreateChannel(), opens);
    }
    bool PortPresent(int portNumber) const override { return inner_.PortPresent(portNumber); }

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

}  // namespace
}  // namespace mc::test
