#pragma once
// The base of every page that talks to the device. Each such page owns its serial channel,
// its sent log, the serial reply assembly and a TCP frame buffer, and answers its own socket
// message; complete replies of either link reach the page's table of reply rows. The
// exchange pattern the pages share (send, resend once, give up; the animated wait box; a
// notice closed by a timer; the busy message) lives here too, with the timers as arguments,
// so each page's timer table stays visible in the page.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/connect_wait.h"
#include "app/exchange.h"
#include "app/page.h"
#include "link/command_frame.h"
#include "link/tcp_link.h"
#include "link/hex_log.h"
#include "link/reply_assembler.h"
#include "link/tcp_frame_buffer.h"

namespace mc {

class DialogBoxes;
class SerialChannel;

class DevicePage : public Page {
public:
    ~DevicePage() override;

    void StopSerial() override;
    void ConnectTcp() override;
    ByteLogIds ByteLogs() const override { return {receivedLog_, sentLogId_}; }
    void TapUnloggedFrames(FrameTap tap) override { unloggedTap_ = std::move(tap); }

protected:
    enum class Path { Serial, Tcp };

    // One complete reply as the page's decoder sees it.
    struct Reply {
        const CommandFrame& frame;
        Path path;
        std::int32_t rxSum;  // serial: the sum of the 13 bytes taken as signed; TCP: 0
        FrameBody body = BodyOf(frame);
    };

    // How a row's reply is taken; a frame with a wrong checksum never is. A report of device
    // state (routing, standby, a port's state) is shown whenever it comes, and moves a step
    // on only when the step waits for it. An answer counts only while a step of the page
    // waits for it: a late, doubled or stray one changes nothing but the log.
    enum class Taken { AsAnswer, AsReport };

    // A row of a page's reply table: the reply's group and command, and what the page does.
    template <class PageType>
    struct ReplyRow {
        CommandKey key;
        void (PageType::*action)(const Reply& reply);
        Taken taken = Taken::AsAnswer;
    };

    // Controls of the page's byte logs; 0 for a log the page does not write.
    struct Logs {
        int received = 0;
        int sent = 0;
    };

    DevicePage(AppContext& ctx, MessageId socketMessage, Logs logs, int noticeCloseTimer);

    // --- the link -------------------------------------------------------------------------
    // Echoes the bytes into the sent log, then sends them by link mode.
    void Send(std::span<const std::uint8_t> bytes);
    // Serial bytes and the page's socket message; a page with more messages handles those
    // and hands the rest here.
    void OnMessage(MessageId msg, WPARAM wParam, LPARAM lParam) override;
    // Every complete reply, from either link.
    virtual void OnReply(const Reply& reply) = 0;
    // Readable TCP data: every frame the reads have completed goes to OnReply, in stream
    // order, and each frame and each run of skipped bytes to the received log as a line.
    // While the page does not take TCP replies the data is read and dropped.
    void OnTcpReadable();
    virtual bool TakesTcpReplies() const { return true; }
    // The page's connect has ended, with tcpConnected telling how.
    virtual void OnTcpConnectEnded() {}
    // ConnectDevice with the page's socket message and an empty receive buffer.
    void Connect(const std::optional<std::string>& matrixIpText = std::nullopt);
    static constexpr int kConnectPatienceMs = 3000;
    // On a slow link the handshake outlasts the link checks' 100 and 150 ms: while the
    // page's last connect has neither completed nor failed, and began less than
    // kConnectPatienceMs ago, keeps `check` to run once it has ended, or once
    // kConnectPatienceMs have passed since it began (tcpConnected still 0), and says so.
    bool WaitForConnect(std::function<void()> check);

    // Runs the row of `rows` that matches the reply's group and command, if any, and if it
    // is taken now (Taken).
    template <class PageType, std::size_t N>
    static void Dispatch(PageType& page, const ReplyRow<PageType> (&rows)[N], const Reply& reply) {
        const CommandKey key = KeyOf(reply.frame);
        for (const ReplyRow<PageType>& row : rows)
            if (row.key == key) {
                if (row.taken == Taken::AsReport ? ChecksumValid(reply.frame) : page.IsAwaitedAnswer(reply))
                    (page.*row.action)(reply);
                return;
            }
    }

    // --- the replies the page's steps wait for ----------------------------------------------
    // A step now waits for `reply`; `giveUpTimer` is the timer that ends the step, or 0 for
    // a step that waits until its reply comes or the page asks again. A step of the same
    // timer, or without one for the same reply, is replaced.
    void Await(const AwaitedReply& reply, int giveUpTimer = 0);
    // The step of this timer, or every step without one waiting for `key`, waits no more.
    void StopAwaiting(int giveUpTimer);
    void StopAwaiting(CommandKey key);
    // No step waits any more (the device went into standby, the link was lost).
    void StopAwaitingAll() { awaited_.clear(); }
    // A frame with a valid checksum that a step waits for.
    bool IsAwaitedAnswer(const Reply& reply) const;

    // --- the exchange pattern ---------------------------------------------------------------
    // Sends `bytes`, arms the exchange's retry timer, or its give-up timer when it has no
    // retry (retryTimer 0), and waits for `reply` (by default the reply of the frame's own
    // group and command) until the exchange stops.
    void Ask(std::span<const std::uint8_t> bytes, const Exchange& exchange,
             std::optional<AwaitedReply> reply = std::nullopt);
    // One of the exchange's timers fired (it is stopped): on the retry the frame goes out
    // once more and the give-up timer is armed; on the give-up the page ends it its own way.
    ExchangeStep OnExchangeTimer(int timerId, const CommandFrame& frame, const Exchange& exchange);
    // The reply came: both timers stop and the exchange waits no more.
    void StopAsking(const Exchange& exchange);

    // Stores the animation's first frame as the wait text (the caller opens the box) and
    // starts its timer.
    void StartWaitAnimation(const WaitAnimation& animation);
    // The animation timer's tick.
    void NextWaitFrame(const WaitAnimation& animation);
    // Stops the animation and closes the wait box.
    void EndWait(const WaitAnimation& animation);

    // A notice that the page's notice timer closes after `closeAfterMs`; ArmNoticeClose
    // alone for a notice the caller opens (or finds open) itself.
    void ShowTimedNotice(const std::string& text, int closeAfterMs);
    void ArmNoticeClose(int closeAfterMs);
    void CloseTimedNotice(int timerId);

    // Opens the page's serial channel on `port` with these line settings, this page receiving
    // the bytes, starts its reply assembly over (the open purges the line, so a frame begun
    // before never ends) and its reader; false when the port cannot be opened.
    bool OpenSerial(int port, int baud, char parity, int dataBits, int stopBits, int eventMask);
    // OpenSerial on the shared COM port and settings.
    bool OpenSharedSerial();

    // WM_PAGE_BUSY to the main window: 1 a long operation starts, 0 it has ended.
    void PostBusy(WPARAM value);

    AppContext& ctx_;
    AppState& state_;
    DialogBoxes& boxes_;
    std::unique_ptr<SerialChannel> serialChannel;
    SentLog sentLog_;
    ReplyAssembler assembler_;
    TcpFrameBuffer tcpRx_;

private:
    bool TcpConnectUnderWay() const;

    struct AwaitedStep {
        AwaitedReply reply;
        int giveUpTimer;
    };
    std::vector<AwaitedStep> awaited_;

    MessageId socketMessage_;
    bool connectUnderWay_ = false;
    std::int64_t connectStartMs_ = 0;
    ConnectWait afterConnect_;  // a link check waiting for the connect
    int receivedLog_;
    int sentLogId_;
    int noticeCloseTimer_;
    FrameTap unloggedTap_;
};

}  // namespace mc
