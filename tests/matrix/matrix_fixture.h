#pragma once
// The Matrix page on the virtual clock in the page harness, with the simulated switcher on
// COM3 and on the simulated LAN, shown the way the main window shows it. A canned socket
// stands in for the LAN where a test needs reads the switcher would never send.

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "matrix/matrix_page.h"
#include "matrix/output_table.h"
#include "support/page_harness.h"

namespace mc::test {

using namespace mc::matrix;

inline constexpr int kDeviceCom = 3;
inline constexpr const char* kDeviceIp = "192.168.0.100";

// Hands out the bytes a test queued, in reads of any size the reader asks for.
class CannedTcpSocket : public TcpSocket {
public:
    static constexpr SocketHandle kHandle = 77;
    std::deque<std::uint8_t> pending;

    SocketHandle Handle() const override { return kHandle; }
    bool AsyncSelect(Window&, MessageId, int) override { return true; }
    void Connect(const std::string&, std::uint16_t) override {}
    int Send(std::span<const std::uint8_t> bytes) override { return static_cast<int>(bytes.size()); }
    int Receive(std::span<std::uint8_t> bytes) override {
        const std::size_t n = std::min(bytes.size(), pending.size());
        std::copy_n(pending.begin(), n, bytes.begin());
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(n));
        return n == 0 ? -1 : static_cast<int>(n);
    }
    void Close() override {}
};

class MatrixPageTest : public ::testing::Test, public PageHarness<CMatrixPage> {
protected:
    ~MatrixPageTest() override { EXPECT_EQ(loop.StuckModals(), 0) << trace.Dump(); }

    // The General page has opened COM3; the Matrix page is shown and has read the routing.
    CMatrixPage& ShowOnSerial() {
        ports.Attach(kDeviceCom, device);
        state.comPort = kDeviceCom;
        state.comOpen = 1;
        return ShowPage();
    }

    // The General page has confirmed the TCP link; the Matrix page is shown and has read.
    CMatrixPage& ShowOnTcp() {
        state.linkMode = LinkMode::Tcp;
        state.deviceIp = kDeviceIp;
        state.tcpLinkUp = 1;
        return ShowPage();
    }

    // As the main window does it: the page-change flags, the page shown, its TCP connect,
    // and 150 ms later its resume-link; then the read-back runs to its end.
    CMatrixPage& ShowPage() {
        if (!page) OpenPage();
        page->PageChangeStarted();
        page->Show();
        if (state.TcpMode()) page->ConnectTcp();
        loop.RunFor(150);
        page->ResumeLink();
        loop.RunFor(200);
        return *page;
    }

    // One read of `bytes` on the page's socket: from here on the socket is the canned one.
    void TcpRead(std::span<const std::uint8_t> bytes) {
        if (!canned_) {
            auto socket = std::make_unique<CannedTcpSocket>();
            canned_ = socket.get();
            state.tcpSocket = std::move(socket);
        }
        canned_->pending.insert(canned_->pending.end(), bytes.begin(), bytes.end());
        page->DispatchMessage(WM_SOCKET_MATRIX, CannedTcpSocket::kHandle, MakeLParam(FD_READ, 0));
    }
    // One reply on the page's serial line, byte by byte.
    void Receive(const char* hex) { ReceiveSerial(kDeviceCom, Bytes(hex)); }
    static std::vector<std::uint8_t> Bytes(const char* hex) { return *ParseHexText(hex); }
    std::size_t TcpUnread() const { return canned_ ? canned_->pending.size() : 0; }

    // --- what the operator sees -----------------------------------------------------------
    static const OutputRow& Out(char letter) { return kOutputs[static_cast<std::size_t>(letter - 'A')]; }
    static int InputButton(char letter, int input) { return Out(letter).inputs[static_cast<std::size_t>(input - 1)]; }
    std::string DisplayText(char letter) const { return page->Display(letter - 'A' + 1).Text(); }
    // The inputs checked in a group, "2" for the usual one checked button.
    std::string CheckedInputs(char letter) const {
        std::string checked;
        for (int n = 1; n <= kInputCount; ++n)
            if (page->IsChecked(InputButton(letter, n))) checked += std::to_string(n);
        return checked;
    }
    void ClickInput(char letter, int input) { page->Click(InputButton(letter, input)); }

    std::vector<std::string> SentSwitches() const {
        std::vector<std::string> out;
        for (const std::string& c : SentCommands())
            if (c.rfind("02 03", 0) == 0) out.push_back(c);
        return out;
    }

private:
    CannedTcpSocket* canned_ = nullptr;
};

// "02 03 02 00 03": the switch of input n to output k, as the harness names commands.
inline std::string SwitchCommand(int input, int output) {
    return CommandText(BuildFrame(command::kSwitch, static_cast<std::uint8_t>(input), 0, static_cast<std::uint8_t>(output)));
}
inline std::string QueryCommand(int output) {
    return CommandText(BuildFrame(command::kRoutingQuery, static_cast<std::uint8_t>(output)));
}

}  // namespace mc::test
