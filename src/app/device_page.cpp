#include "app/device_page.h"

#include <algorithm>
#include <utility>

#include "app/dialog_boxes.h"
#include "app/page_busy.h"
#include "app/wait_frames.h"
#include "link/app_state.h"
#include "link/messages.h"
#include "link/send_frame.h"
#include "platform/serial.h"

namespace mc {

namespace {
constexpr int kWaitFrameMs = 500;
constexpr int kSerialWriteBufferSize = 512;
}  // namespace

DevicePage::DevicePage(AppContext& ctx, MessageId socketMessage, Logs logs, int noticeCloseTimer)
    : Page(ctx.loop),
      ctx_(ctx),
      state_(ctx.state),
      boxes_(ctx.boxes),
      serialChannel(ctx.serialPorts.CreateChannel()),
      sentLog_(*this, logs.sent),
      assembler_(*this, logs.received, ctx.state,
                 [this](const CommandFrame& frame, std::int32_t rxSum) {
                     if (receivedLog_ == 0 && unloggedTap_) unloggedTap_(false, frame);
                     OnReply({frame, Path::Serial, rxSum});
                 }),
      socketMessage_(socketMessage),
      afterConnect_(ctx.loop),
      receivedLog_(logs.received),
      sentLogId_(logs.sent),
      noticeCloseTimer_(noticeCloseTimer) {}

// Inside a destructor the virtual call resolves to DevicePage's own StopSerial, so the reader
// stops before the members it feeds are destroyed.
DevicePage::~DevicePage() { StopSerial(); }

void DevicePage::StopSerial() {
    if (serialChannel) serialChannel->StopReader();
}

void DevicePage::ConnectTcp() { Connect(); }

void DevicePage::Connect(const std::optional<std::string>& matrixIpText) {
    tcpRx_.Clear();
    ConnectDevice(state_, ctx_.network, *this, socketMessage_, matrixIpText);
    // Without a socket there is no connect to wait for, so WaitForConnect will refuse the check at
    // once.
    connectUnderWay_ = state_.tcpSocket != nullptr;
    connectStartMs_ = Loop().NowMs();
    afterConnect_.Drop();  // it was for the connect this one replaces
}

bool DevicePage::TcpConnectUnderWay() const {
    return connectUnderWay_ && state_.tcpSocket && state_.tcpConnected == 0 &&
           Loop().NowMs() - connectStartMs_ < kConnectPatienceMs;
}

bool DevicePage::WaitForConnect(std::function<void()> check) {
    if (!TcpConnectUnderWay()) return false;
    const std::int64_t waitedMs = Loop().NowMs() - connectStartMs_;
    // Only the rest of the patience is granted: a check handed over 100 ms after the connect began
    // waits at most 3000 - 100 = 2900 ms.
    afterConnect_.Start(std::move(check), static_cast<int>(kConnectPatienceMs - waitedMs));
    return true;
}

void DevicePage::Send(std::span<const std::uint8_t> bytes) {
    if (sentLogId_ == 0 && unloggedTap_) unloggedTap_(true, bytes);
    SendFrame(state_, sentLog_, serialChannel.get(), bytes);
}

void DevicePage::OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SERIAL_RXCHAR) {
        assembler_.OnSerialByte(wParam, lParam);
    } else if (msg == socketMessage_) {
        const bool connectEnded =
            LowWord(lParam) == kSocketConnect && state_.tcpSocket && state_.tcpSocket->Handle() == wParam;
        if (HandleSocketEvent(state_, wParam, lParam)) {
            if (state_.tcpSocket) OnTcpReadable();
        } else if (connectEnded && connectUnderWay_) {
            connectUnderWay_ = false;
            OnTcpConnectEnded();
            afterConnect_.Finish();
        }
    }
}

void DevicePage::OnTcpReadable() {
    TcpSocket& socket = *state_.tcpSocket;
    if (!TakesTcpReplies()) return tcpRx_.Discard(socket);
    tcpRx_.Receive(socket);
    // A reply may end the page's turn on the link (a new connection empties the buffer).
    while (TakesTcpReplies()) {
        const std::optional<TcpFrameBuffer::Piece> piece = tcpRx_.Next();
        if (!piece) return;
        if (piece->frame) {
            CommandFrame frame;
            FrameFromBytes(piece->bytes, frame);
            OnReply({frame, Path::Tcp, 0});
        }
        if (receivedLog_ == 0 && unloggedTap_) unloggedTap_(false, piece->bytes);
        std::string text;
        AppendHexBytes(text, piece->bytes);
        text += "\r\n";
        AppendLogText(*this, receivedLog_, text);
    }
}

// --- the exchange pattern -----------------------------------------------------------------------

void DevicePage::Ask(std::span<const std::uint8_t> bytes, const Exchange& exchange,
                     std::optional<AwaitedReply> reply) {
    if (!reply && bytes.size() > kFrameCommand) reply = AwaitedReply{{bytes[kFrameGroup], bytes[kFrameCommand]}};
    if (reply) Await(*reply, exchange.giveUpTimer);
    Send(bytes);
    if (exchange.retryTimer != 0) SetTimer(exchange.retryTimer, exchange.retryAfterMs);
    else SetTimer(exchange.giveUpTimer, exchange.giveUpAfterMs);
}

ExchangeStep DevicePage::OnExchangeTimer(int timerId, const CommandFrame& frame,
                                                     const Exchange& exchange) {
    KillTimer(timerId);
    if (timerId != exchange.retryTimer) {
        StopAwaiting(exchange.giveUpTimer);
        return ExchangeStep::GaveUp;
    }
    Send(frame);
    SetTimer(exchange.giveUpTimer, exchange.giveUpAfterMs);
    return ExchangeStep::Resent;
}

void DevicePage::StopAsking(const Exchange& exchange) {
    KillTimer(exchange.retryTimer);
    KillTimer(exchange.giveUpTimer);
    StopAwaiting(exchange.giveUpTimer);
}

// --- awaited replies ------------------------------------------------------------------------------

void DevicePage::Await(const AwaitedReply& reply, int giveUpTimer) {
    if (giveUpTimer != 0) StopAwaiting(giveUpTimer);
    else StopAwaiting(reply.key);
    awaited_.push_back({reply, giveUpTimer});
}

void DevicePage::StopAwaiting(int giveUpTimer) {
    std::erase_if(awaited_, [&](const AwaitedStep& s) { return s.giveUpTimer == giveUpTimer; });
}

void DevicePage::StopAwaiting(CommandKey key) {
    std::erase_if(awaited_, [&](const AwaitedStep& s) { return s.giveUpTimer == 0 && s.reply.key == key; });
}

bool DevicePage::IsAwaitedAnswer(const Reply& reply) const {
    return ChecksumValid(reply.frame) &&
           std::any_of(awaited_.begin(), awaited_.end(), [&](const AwaitedStep& s) { return s.reply.Matches(reply.frame); });
}

void DevicePage::StartWaitAnimation(const WaitAnimation& animation) {
    state_.waitText = FullWaitText(animation.verb);
    SetTimer(animation.timerId, kWaitFrameMs);
}

void DevicePage::NextWaitFrame(const WaitAnimation& animation) {
    boxes_.SetWaitText(NextWaitText(state_, animation.verb));
}

void DevicePage::EndWait(const WaitAnimation& animation) {
    KillTimer(animation.timerId);
    boxes_.CloseWait();
}

void DevicePage::ShowTimedNotice(const std::string& text, int closeAfterMs) {
    // Armed first because ShowNotice may sit in the notice's nested loop until it closes; a timer
    // set afterwards could not close it.
    ArmNoticeClose(closeAfterMs);
    boxes_.ShowNotice(text);
}

void DevicePage::ArmNoticeClose(int closeAfterMs) { SetTimer(noticeCloseTimer_, closeAfterMs); }

void DevicePage::CloseTimedNotice(int timerId) {
    KillTimer(timerId);
    boxes_.CloseNotice();
}

bool DevicePage::OpenSerial(int port, int baud, char parity, int dataBits, int stopBits, int eventMask) {
    if (!serialChannel ||
        !serialChannel->OpenPort(*this, port, baud, parity, dataBits, stopBits, eventMask, kSerialWriteBufferSize))
        return false;
    // Restarted before the reader runs, so new bytes meet an empty assembler; a failed open leaves
    // both untouched.
    assembler_.Restart();
    serialChannel->StartReader();
    return true;
}

bool DevicePage::OpenSharedSerial() {
    return OpenSerial(state_.comPort, state_.serialBaud, state_.serialParity, state_.serialDataBits,
                      state_.serialStopBits, state_.serialEventMask);
}

void DevicePage::PostBusy(WPARAM value) { PostPageBusy(ctx_, value); }

}  // namespace mc
