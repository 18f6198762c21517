#pragma once
// A device page reached as the main window reaches it, after the General page has made the
// link: the page-change steps, the page shown, its TCP connect and 150 ms later its resume
// link, with the simulated switcher on COM3 and on the simulated LAN. TCP reads a test
// scripts byte for byte go through a canned socket.

#include <algorithm>
#include <deque>
#include <memory>
#include <span>

#include "app/page_show.h"
#include "platform/socket.h"
#include "support/page_harness.h"

namespace mc::test {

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

// `socketMessage` is the page's own socket message.
template <class PageType, MessageId socketMessage>
class DevicePageHarness : public PageHarness<PageType> {
public:
    using Base = PageHarness<PageType>;
    using Base::loop, Base::state, Base::device, Base::ports, Base::page;

    // The General page has opened COM3; the page is shown and has run its first exchange.
    PageType& ShowOnSerial() {
        state.linkMode = LinkMode::Serial;
        ports.Attach(kDeviceCom, device);
        state.comPort = kDeviceCom;
        state.comOpen = 1;
        return ShowPage();
    }

    // The General page has confirmed the TCP link; the page is shown and has run its first
    // exchange.
    PageType& ShowOnTcp() {
        state.linkMode = LinkMode::Tcp;
        state.deviceIp = kDeviceIp;
        state.tcpLinkUp = 1;
        return ShowPage();
    }

    // As the main window does it, then `settleMs` for what the page starts when shown.
    PageType& ShowPage() {
        if (!page) Base::OpenPage();
        ShowPageSteps(*page, state);
        loop.RunFor(kResumeDelayMs);
        page->ResumeLink();
        loop.RunFor(settleMs);
        return *page;
    }

    // One read of `bytes` on the page's socket: from here on the socket is the canned one,
    // until the page connects anew.
    void TcpRead(std::span<const std::uint8_t> bytes) {
        if (!canned_ || state.tcpSocket.get() != canned_) {
            auto socket = std::make_unique<CannedTcpSocket>();
            canned_ = socket.get();
            state.tcpSocket = std::move(socket);
        }
        canned_->pending.insert(canned_->pending.end(), bytes.begin(), bytes.end());
        page->Deliver(socketMessage, CannedTcpSocket::kHandle, MakeLParam(kSocketRead, 0));
    }
    std::size_t TcpUnread() const { return canned_ ? canned_->pending.size() : 0; }

    // One reply on the page's serial line, byte by byte.
    void SerialReply(std::span<const std::uint8_t> bytes) { Base::ReceiveSerial(kDeviceCom, bytes); }

protected:
    int settleMs = 200;

private:
    CannedTcpSocket* canned_ = nullptr;
};

}  // namespace mc::test
