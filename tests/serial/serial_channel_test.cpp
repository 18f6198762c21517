#include "link/serial_channel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <time.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/link_notes.h"
#include "link/messages.h"
#include "link/system_serial_ports.h"
#include "platform/real_event_loop.h"
#include "platform/window.h"
#include "pty_peer.h"
#include "support/recording_window.h"

namespace mc {
namespace {

using test::RecordingWindow;
using test::Received;

// The serial bytes a window got, as text.
std::string Bytes(const RecordingWindow& window) {
    const std::vector<std::uint8_t> bytes = window.BytesOf(WM_SERIAL_RXCHAR);
    return {bytes.begin(), bytes.end()};
}

// A modal box that runs the test's action when it gets any message.
class ActionDialog : public Window {
public:
    using Window::Window;
    std::function<void()> action;

protected:
    void OnMessage(MessageId, WPARAM, LPARAM) override {
        if (action) action();
    }
};

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class SerialChannelTest : public ::testing::Test {
protected:
    static constexpr int kPort = 3;
    static constexpr int kMask = kCommRxChar | kCommRxFlag;

    void SetUp() override {
        ASSERT_TRUE(peer.Ready());
        ports.SetFailureTarget(mainWindow.Handle());
        peerWatch = loop.WatchHandle(peer.Master(), true, false, [this](int) { fromPort += peer.ReadAvailable(); });
    }

    bool Open(SerialChannel& c, int port = kPort, int baud = 19200, int mask = kMask, int bufferSize = 512) {
        return c.OpenPort(owner, port, baud, 'N', 8, 2, mask, bufferSize);
    }
    // Some conditions (a reader that ended) wake nobody: look again every 10 ms.
    bool WaitFor(const std::function<bool()>& done) {
        for (int tries = 0; tries < 200; ++tries)
            if (loop.RunUntil(done, 10)) return true;
        return false;
    }
    bool PeerReceives(const std::string& tail) {
        return WaitFor([&] { return EndsWith(fromPort, tail); });
    }
    // Starts the reader with a round trip through it, so that its start-up purge is behind
    // us before the peer says anything.
    void StartReader() {
        ASSERT_TRUE(channel->StartReader());
        const std::uint8_t ping[] = {'!'};
        channel->WriteBytes(ping);
        ASSERT_TRUE(PeerReceives("!"));
        fromPort.clear();
    }
    void StartReading(int mask = kMask) {
        ASSERT_TRUE(Open(*channel, kPort, 19200, mask));
        StartReader();
    }
    void WriteFromChannel(const std::string& bytes) {
        channel->WriteBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    }

    test::ScopedPortMap map;
    test::PtyPeer peer{kPort};
    RealEventLoop loop;
    RecordingWindow owner{loop};
    RecordingWindow mainWindow{loop};
    SystemSerialPorts ports;
    std::string fromPort;  // what the peer has read
    int peerWatch = 0;
    std::unique_ptr<SerialChannel> channel = ports.CreateChannel();
};

TEST_F(SerialChannelTest, NumbersWithoutADeviceDoNotOpenAndHoldNothing) {
    ASSERT_TRUE(LinkPort(7, map.Folder() + "/gone"));
    const std::string plainFile = map.Folder() + "/plain";
    std::ofstream(plainFile) << "not a terminal";
    ASSERT_TRUE(LinkPort(8, plainFile));

    ASSERT_TRUE(Open(*channel));
    for (int port : {7, 8, 0, 20}) {
        EXPECT_FALSE(Open(*channel, port)) << "COM" << port;
        EXPECT_FALSE(channel->IsOpen());
        EXPECT_FALSE(channel->ReaderAlive());
    }
    // The failed opens gave up the port opened before them.
    EXPECT_TRUE(Open(*ports.CreateChannel()));
}

// Every page reopens its port, and one page may try while the page before still holds it:
// the device a number stands for is told once, failures or not, and again only once another
// device was told.
TEST_F(SerialChannelTest, TheOpenedDeviceIsToldOnceWhileItHolds) {
    ASSERT_TRUE(LinkPort(7, map.Folder() + "/gone"));
    test::PtyPeer other{4};
    std::vector<std::string> notes;
    SetLinkNoteListener([&notes](const LinkNote& note) { notes.push_back(note.text); });
    const std::string opened = "COM3 opened " + peer.PortPath();
    ASSERT_TRUE(Open(*channel));
    ASSERT_TRUE(Open(*channel));
    EXPECT_FALSE(Open(*channel, 7));
    ASSERT_TRUE(Open(*channel));
    EXPECT_EQ(notes.size(), 2u);
    ASSERT_TRUE(Open(*channel, 4));
    ASSERT_TRUE(Open(*channel));
    EXPECT_EQ(notes, (std::vector<std::string>{opened, "COM7 (" + map.Folder() + "/COM7): no such file or directory",
                                               "COM4 opened " + other.PortPath(), opened}));
    SetLinkNoteListener(nullptr);
}

// A pty always reports 8 data bits without parity, so only speed and stop bits can differ
// here; the other values are the settings text's own tests.
TEST_F(SerialChannelTest, OpenSetsTheLineAsAsked) {
    const struct {
        int baud;
        int stopBits;
        speed_t speed;
    } cases[] = {
        {19200, 2, B19200},
        {9600, 1, B9600},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(channel->OpenPort(owner, kPort, c.baud, 'N', 8, c.stopBits, kMask, 512));
        termios line{};
        ASSERT_EQ(tcgetattr(peer.Master(), &line), 0);  // a pty master reports its port side
        EXPECT_EQ(cfgetospeed(&line), c.speed) << c.baud;
        EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << c.baud;
        EXPECT_EQ(line.c_cflag & CSTOPB, c.stopBits == 2 ? static_cast<tcflag_t>(CSTOPB) : 0u) << c.baud;
        EXPECT_EQ(line.c_cflag & PARENB, 0u) << c.baud;
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u) << "raw bytes";
    }
}

TEST_F(SerialChannelTest, APortHasOneUserAtATime) {
    ASSERT_TRUE(Open(*channel));
    auto second = ports.CreateChannel();
    EXPECT_FALSE(Open(*second));
    channel->StopReader();  // no reader: the port is given up at once
    EXPECT_FALSE(channel->IsOpen());
    EXPECT_TRUE(Open(*second));

    // Root opens a port marked exclusive all the same, so look at the mark itself: a closed
    // port must not keep it, or no other user could open the port again.
    second->StopReader();
    const int fd = ::open(peer.PortPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    int exclusive = -1;
    EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    ::close(fd);
}

TEST_F(SerialChannelTest, FailedSetUpStepsAreDiagnosedAndThePortStillOpens) {
    const struct {
        int baud;
        int mask;
        const char* diagnostic;
    } cases[] = {
        {12345, kMask, "WARNING:  BuildCommDCB() Failed with the following error: \nInvalid argument\nPort: 3\n"},
        {19200, 0x4000 | kMask, "WARNING:  SetCommMask() Failed with the following error: \nInvalid argument\nPort: 3\n"},
        {19200, kMask, ""},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const bool opened = Open(*channel, kPort, c.baud, c.mask);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.diagnostic);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(channel->IsOpen());
    }
}

// Only a refusal for permission points at the dialout group; a missing device is no such
// case. Root opens any device, so the refusal is met by an unprivileged user in a child.
TEST_F(SerialChannelTest, APortRefusedForPermissionNamesTheDeviceAndTheDialoutGroup) {
    ASSERT_TRUE(LinkPort(7, map.Folder() + "/gone"));
    std::vector<std::string> notes;
    SetLinkNoteListener([&notes](const LinkNote& note) { notes.push_back(note.text); });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Open(*channel, 7));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The reason goes to the link notes, with the device the number stands for.
    EXPECT_EQ(notes, std::vector<std::string>{"COM7 (" + map.Folder() + "/COM7): no such file or directory"});
    SetLinkNoteListener(nullptr);

    ASSERT_EQ(chmod(peer.PortPath().c_str(), 0), 0);
    ASSERT_EQ(chmod(map.Folder().c_str(), 0755), 0);  // the unprivileged user reads the map
    constexpr uid_t kNobody = 65534;
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && setresuid(kNobody, kNobody, kNobody) != 0) std::_Exit(3);
            std::_Exit(Open(*channel) ? 1 : 0);
        },
        testing::ExitedWithCode(0),
        "WARNING:  COM3 \\(" + peer.PortPath() +
            "\\) cannot be opened: Permission denied\n"
            "Add your user to the dialout group \\(sudo usermod -aG dialout \\$USER\\)");
}

TEST_F(SerialChannelTest, PeerBytesReachTheOwnerInOrderOnItsThread) {
    const std::string bytes("\xA5[q\x00\xFFq\x05\x13", 8);  // the event character is a byte like any other
    for (int mask : {kCommRxChar, kMask}) {
        SCOPED_TRACE(mask);
        owner.got.clear();
        StartReading(mask);
        ASSERT_TRUE(peer.Write(bytes));
        ASSERT_TRUE(WaitFor([&] { return Bytes(owner) == bytes && (mask == kCommRxChar || owner.got.back().msg == WM_SERIAL_EVENTCHAR); }))
            << Bytes(owner).size();

        bool afterByte = false;
        for (const Received& d : owner.got) {
            EXPECT_EQ(d.thread, std::this_thread::get_id());
            EXPECT_EQ(d.lParam, kPort);
            if (d.msg == WM_SERIAL_EVENTCHAR) {
                EXPECT_TRUE(afterByte) << "one notification per port event, after its bytes";
                EXPECT_EQ(d.wParam, 0u);
            } else {
                EXPECT_EQ(d.msg, WM_SERIAL_RXCHAR);
            }
            afterByte = d.msg == WM_SERIAL_RXCHAR;
        }
        if (mask == kCommRxChar) EXPECT_EQ(owner.Count(WM_SERIAL_EVENTCHAR), 0);
        else EXPECT_GE(owner.Count(WM_SERIAL_EVENTCHAR), 1);
    }
}

TEST_F(SerialChannelTest, OpenPortStopsARunningReaderAndStopReaderClosesThePort) {
    StartReading();
    EXPECT_TRUE(channel->ReaderAlive());
    ASSERT_TRUE(Open(*channel));
    EXPECT_FALSE(channel->ReaderAlive());
    EXPECT_TRUE(channel->IsOpen());

    StartReader();
    ASSERT_TRUE(peer.Write("y"));
    ASSERT_TRUE(WaitFor([&] { return Bytes(owner) == "y"; }));

    channel->StopReader();
    ASSERT_TRUE(WaitFor([&] { return !channel->ReaderAlive(); }));
    EXPECT_FALSE(channel->IsOpen());
    EXPECT_TRUE(Open(*ports.CreateChannel()));
}

TEST_F(SerialChannelTest, DestructorServesADeliveryThatIsWaiting) {
    StartReading();
    ASSERT_TRUE(peer.Write("abc"));
    ASSERT_TRUE(WaitFor([&] { return !Bytes(owner).empty(); }));
    channel.reset();  // the reader is blocked handing over the next byte
    EXPECT_TRUE(EndsWith("abc", Bytes(owner)) || std::string("abc").starts_with(Bytes(owner)));
    EXPECT_TRUE(Open(*ports.CreateChannel()));
}

// The handler of a byte runs a modal box; inside it the channel is re-opened or destroyed.
// The reader is blocked in that very delivery and cannot end before the box closes.
class NestedModalTest : public SerialChannelTest {
protected:
    void RunBoxOnFirstByte(std::function<void()> insideBox) {
        dialog.action = [this, insideBox] {
            insideBox();
            dialog.EndDialog();
        };
        owner.onMessage = [this](const Received& d) {
            if (d.msg != WM_SERIAL_RXCHAR || Bytes(owner).size() != 1) return;
            dialog.Post(kFirstUserMessage + 0x100);
            dialog.DoModal();
            handlerReturned = true;
        };
        StartReading();
        ASSERT_TRUE(peer.Write("ab"));
        ASSERT_TRUE(WaitFor([&] { return handlerReturned; }));
    }

    ActionDialog dialog{loop};
    bool handlerReturned = false;
};

TEST_F(NestedModalTest, OpenPortInsideTheDeliveryReturns) {
    std::optional<bool> reopened;
    RunBoxOnFirstByte([&] { reopened = Open(*channel); });
    EXPECT_EQ(reopened, true);
    EXPECT_TRUE(channel->IsOpen());
    EXPECT_FALSE(channel->ReaderAlive());

    StartReader();
    ASSERT_TRUE(peer.Write("z"));
    ASSERT_TRUE(WaitFor([&] { return EndsWith(Bytes(owner), "z"); }));
    EXPECT_EQ(Bytes(owner), "az") << "the old reader delivered nothing after its shutdown";
}

TEST_F(NestedModalTest, DestructorInsideTheDeliveryReturnsAndFreesThePort) {
    RunBoxOnFirstByte([&] { channel.reset(); });
    EXPECT_EQ(Bytes(owner), "a");
    EXPECT_TRUE(Open(*ports.CreateChannel()));
}

// Another page takes the port over while this one's handler still shows its box.
TEST_F(NestedModalTest, StopReaderInsideTheDeliveryGivesThePortUpAtOnce) {
    auto next = ports.CreateChannel();
    std::optional<bool> takenOver;
    RunBoxOnFirstByte([&] {
        channel->StopReader();
        takenOver = Open(*next);
    });
    EXPECT_EQ(takenOver, true);
    EXPECT_FALSE(channel->IsOpen());
    ASSERT_TRUE(WaitFor([&] { return !channel->ReaderAlive(); }));
    EXPECT_EQ(Bytes(owner), "a");
}

// Another page takes the port over from inside a delivery while this channel still had a
// write waiting: the write must be dropped, not sent on a descriptor that is closed and may
// already serve the other page's channel (which would then find its own signals spoiled).
TEST_F(NestedModalTest, WritePendingWhenADeliveryStopsTheReaderIsDropped) {
    test::PtyPeer otherPeer{4};
    ASSERT_TRUE(otherPeer.Ready());
    auto next = ports.CreateChannel();
    StartReading();
    owner.onMessage = [&](const Received& d) {
        if (d.msg != WM_SERIAL_RXCHAR) return;
        if (Bytes(owner) == "a") {
            // The reader waits on this delivery; when it looks again it finds the write
            // and the next byte together.
            WriteFromChannel("STALE!!!");
            ASSERT_TRUE(peer.Write("b"));
            usleep(20'000);  // lets the pty carry "b" across before the reader looks
        } else if (Bytes(owner) == "ab") {
            channel->StopReader();
            ASSERT_TRUE(next->OpenPort(owner, 4, 19200, 'N', 8, 2, kMask, 512));
            ASSERT_TRUE(next->StartReader());
        }
    };
    ASSERT_TRUE(peer.Write("a"));
    ASSERT_TRUE(WaitFor([&] { return !channel->ReaderAlive() && next->ReaderAlive(); }));

    // The successor is undisturbed: it writes, reads and stops as usual.
    const std::uint8_t ping[] = {'p', 'i', 'n', 'g'};
    next->WriteBytes(ping);
    std::string atOther;
    ASSERT_TRUE(WaitFor([&] { return (atOther += otherPeer.ReadAvailable()).ends_with("ping"); }));
    EXPECT_EQ(atOther.find("STALE"), std::string::npos);
    ASSERT_TRUE(otherPeer.Write("z"));
    ASSERT_TRUE(WaitFor([&] { return Bytes(owner) == "abz"; }));
    loop.UnwatchHandle(peerWatch);  // COM3's far side now only reports its hang-up
    const double cpuBefore = ProcessCpuMs();
    loop.RunUntil([] { return false; }, 200);
    EXPECT_LT(ProcessCpuMs() - cpuBefore, 50.0) << "a reader spinning on a spoiled signal";
    next->StopReader();
    EXPECT_TRUE(WaitFor([&] { return !next->ReaderAlive(); }));
}

// A firmware block's retry: its 13-byte command and the 257-byte block written at once,
// before the reader has woken for the first.
TEST_F(SerialChannelTest, BackToBackWritesBothArriveWholeAndInOrder) {
    StartReading();
    const std::string command = "A5 5B 20 01 AA command";
    const std::string block(257, 'b');
    WriteFromChannel(command);
    WriteFromChannel(block);
    ASSERT_TRUE(WaitFor([&] { return fromPort.size() >= command.size() + block.size(); })) << fromPort;
    EXPECT_EQ(fromPort, command + block);
}

// Rather than a frame cut short, nothing of it goes out, and whoever runs the program from
// a terminal learns why.
TEST_F(SerialChannelTest, AWriteBeyondTheWriteBufferIsRefusedWholeAndSaysSo) {
    ASSERT_TRUE(Open(*channel, kPort, 19200, kMask, 16));
    StartReader();
    testing::internal::CaptureStderr();
    WriteFromChannel("seventeen bytes!!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING:  WriteFile() Failed with the following error: \nNo buffer space available\nPort: 3\n");
    WriteFromChannel("next");
    ASSERT_TRUE(PeerReceives("next"));
    EXPECT_EQ(fromPort, "next");
}

TEST_F(SerialChannelTest, AWriteLargerThanTheLineHoldsGoesOutWhole) {
    constexpr int kSize = 256 * 1024;  // well past what a pty buffers
    ASSERT_TRUE(Open(*channel, kPort, 19200, kMask, kSize));
    ASSERT_TRUE(channel->StartReader());
    std::string bytes(kSize, '\0');
    for (int i = 0; i < kSize; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    WriteFromChannel(bytes);
    ASSERT_TRUE(WaitFor([&] { return fromPort.size() >= bytes.size(); })) << fromPort.size();
    EXPECT_TRUE(fromPort == bytes);
}

// The owner queues a write while the reader is still sending an earlier one to a peer that
// reads nothing yet: queueing does not wait for the wire, and both go out whole, in order.
TEST_F(SerialChannelTest, QueueingAWriteDoesNotWaitForTheWriteBeingSent) {
    constexpr int kSize = 256 * 1024;  // well past what a pty buffers
    ASSERT_TRUE(Open(*channel, kPort, 19200, kMask, kSize + 16));
    ASSERT_TRUE(channel->StartReader());
    const std::string first(kSize, 'f');
    WriteFromChannel(first);
    // Bytes at the peer (the loop does not run, so nobody reads them): the reader is inside
    // the first write and stays there until the peer reads.
    pollfd peerReadable{peer.Master(), POLLIN, 0};
    ASSERT_EQ(poll(&peerReadable, 1, 10'000), 1);

    WriteFromChannel("second");
    ASSERT_TRUE(WaitFor([&] { return fromPort.size() >= first.size() + 6; })) << fromPort.size();
    EXPECT_TRUE(fromPort == first + "second");
}

TEST_F(SerialChannelTest, HangUpIsReportedOnceAndTheReaderWaitsForShutdown) {
    StartReading();
    testing::internal::CaptureStderr();
    loop.UnwatchHandle(peerWatch);
    peer.HangUp();
    ASSERT_TRUE(WaitFor([&] { return mainWindow.Count(WM_MAIN_REQUEST) == 1; }));
    const Received report = mainWindow.got.back();
    EXPECT_EQ(report.wParam, kRequestSerialFailed);
    EXPECT_EQ(report.lParam, 0);

    // A reader that kept trying the dead port would burn a core and repeat the report.
    const double cpuBefore = ProcessCpuMs();
    loop.RunUntil([] { return false; }, 200);
    EXPECT_LT(ProcessCpuMs() - cpuBefore, 50.0);
    EXPECT_EQ(mainWindow.Count(WM_MAIN_REQUEST), 1);
    EXPECT_TRUE(channel->ReaderAlive());

    channel->StopReader();
    ASSERT_TRUE(WaitFor([&] { return !channel->ReaderAlive(); }));
    EXPECT_FALSE(channel->IsOpen());
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace mc
