// Download: the file chosen through "Open", its checks, the request, the data header and the
// 290-byte packet 200 ms later, the device's result, and the link lost before the packet.

#include "edid_fixture.h"

#include "link/app_state.h"
#include "sim/device_faults.h"

namespace mc::test {
namespace {

using Strings = std::vector<std::string>;

using EdidDownloadTest = EdidPageTest;

TEST_F(EdidDownloadTest, OneInputOverTcp) {
    ShowOnTcp();
    const Bytes edid = MakeEdid(1);
    const std::string path = WriteFile("display.BIN", edid);
    OpenFile(path);
    EXPECT_EQ(trace.Of(TraceKind::FileChooserOpened).at(0).detail, "Binary file(*.BIN)|*.BIN||");
    EXPECT_EQ(page->ItemText(kPathEdit), path);
    EXPECT_TRUE(page->FileDescription().starts_with(
        "Manufacturer: ABC\nProduct: TEST TV\nEDID version: 1.3\nExtension blocks: CTA-861 Extension Block\n"
        "Preferred mode: 1920x1080 @ 60 Hz\n"))
        << page->FileDescription();

    trace.Clear();
    Select(kDownloadInputList, 0);
    Press(kDownloadButton);
    const auto sent = trace.Of(TraceKind::ToDevice);
    ASSERT_GE(sent.size(), 4u) << trace.Dump();
    EXPECT_EQ(CommandText(sent[0].bytes), "03 08 F0 00 00");
    EXPECT_EQ(CommandText(sent[1].bytes), "03 07 01 F0 00");
    EXPECT_EQ(HexText(sent[2].bytes), "A5 5B 03 07 56 00 00 01 00 00 00 00 9F");
    ASSERT_EQ(sent[3].bytes.size(), 290u);
    EXPECT_EQ(sent[3].timeMs, sent[2].timeMs + 200);
    EXPECT_EQ(sent[3].bytes[0], 0);
    EXPECT_EQ(Bytes(sent[3].bytes.begin() + 1, sent[3].bytes.begin() + 257), edid);
    EXPECT_EQ(Bytes(sent[3].bytes.begin() + 257, sent[3].bytes.end()), Bytes(33, 0));
    EXPECT_EQ(Notices(), Strings{"Download successfully!"});
    EXPECT_EQ(SentCommands().back(), "01 0C 01 00 00");
    EXPECT_EQ(page->StatusLine(1), "User define");
    EXPECT_EQ(device.State().downloadedEdid[0], page->Image());
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    EXPECT_EQ(Times(TraceKind::WaitOpened, "Downloading . . ."), std::vector<std::int64_t>{t0});
}

TEST_F(EdidDownloadTest, AllInputsOverSerialRefreshesEveryInput) {
    ShowOnSerial();
    OpenFile(WriteFile("a.BIN", MakeEdid(0)));
    trace.Clear();
    Select(kDownloadInputList, 4);
    Press(kDownloadButton);
    const Strings commands = SentCommands();
    ASSERT_GE(commands.size(), 5u) << trace.Dump();
    EXPECT_EQ(Strings(commands.begin(), commands.begin() + 4),
              (Strings{"03 0B 00 00 00", "03 08 F0 00 00", "03 06 FE F0 00", "03 06 56 00 00"}));
    EXPECT_EQ(SentPacket().size(), 290u);
    EXPECT_EQ(Notices(), Strings{"Download successfully!"});
    for (int input = 1; input <= 4; ++input) EXPECT_EQ(page->StatusLine(input), "User define");
}

// A device that refuses the packet: "Download failed!", the page idle again.
TEST_F(EdidDownloadTest, DeviceReportsFailure) {
    ShowOnTcp();
    OpenFile(WriteFile("a.BIN", MakeEdid(0)));
    trace.Clear();
    // The device forgets its ready answer after the header, so it refuses the packet.
    loop.Schedule(loop.NowMs() + 100, [this] { device.State().edidDownloadTarget = 0; });
    Press(kDownloadButton);
    ASSERT_EQ(SentPacket().size(), 290u);
    EXPECT_EQ(Notices(), Strings{"Download failed!"});
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    EXPECT_FALSE(page->Busy());
}

TEST_F(EdidDownloadTest, NoFileChosenAsksForOne) {
    ShowOnTcp();
    trace.Clear();
    Press(kDownloadButton);
    EXPECT_EQ(Notices(), Strings{"Select the file!"});
    EXPECT_TRUE(SentCommands().empty());
}

// A file that is refused leaves the EDID and the path of the last good one; nothing is sent.
TEST_F(EdidDownloadTest, RefusedFilesKeepThePreviousEdid) {
    ShowOnTcp();
    const Bytes good = MakeEdid(1, 0x22);
    const std::string goodPath = WriteFile("good.BIN", good);
    OpenFile(goodPath);
    Bytes badHeader = MakeEdid(0);
    badHeader[0] = 1;
    Bytes badSum = MakeEdid(1);
    badSum[200] ^= 1;
    Bytes twoExtensions = MakeEdid(1);
    twoExtensions[126] = 2;
    struct Case {
        const char* name;
        std::string path;
        Strings notices;
    };
    const Case cases[] = {
        {"broken header", WriteFile("header.BIN", badHeader), {"Please select the correct EDID file!"}},
        {"bad extension sum", WriteFile("sum.BIN", badSum), {"Please select the correct EDID file!"}},
        {"129 bytes", WriteFile("long.BIN", Bytes(129, 0)), {"Please select the correct EDID file!"}},
        {"byte 126 = 2", WriteFile("two.BIN", twoExtensions), {}},
        {"unreadable", goodPath + ".gone", {"Cannot read the EDID file!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        OpenFile(c.path);
        loop.RunFor(2000);
        EXPECT_EQ(Notices(), c.notices);
        EXPECT_TRUE(SentCommands().empty());
        EXPECT_EQ(page->ItemText(kPathEdit), goodPath);
        EXPECT_EQ(page->FilePath(), goodPath);
    }
    trace.Clear();
    Press(kDownloadButton);
    const Bytes packet = SentPacket();
    ASSERT_EQ(packet.size(), 290u);
    EXPECT_EQ(Bytes(packet.begin() + 1, packet.begin() + 257), good);
}

// A 128-byte file replaces the lower half; the upper half of the 256-byte file before stays.
TEST_F(EdidDownloadTest, ShortFileKeepsTheUpperHalfOfThePacket) {
    ShowOnTcp();
    const Bytes full = MakeEdid(1, 0x22), base = MakeEdid(0, 0x33);
    OpenFile(WriteFile("full.BIN", full));
    OpenFile(WriteFile("base.BIN", base));
    trace.Clear();
    Press(kDownloadButton);
    const Bytes packet = SentPacket();
    ASSERT_EQ(packet.size(), 290u);
    EXPECT_EQ(Bytes(packet.begin() + 1, packet.begin() + 129), base);
    EXPECT_EQ(Bytes(packet.begin() + 129, packet.begin() + 257), Bytes(full.begin() + 128, full.end()));
}

// The link drops before the packet is due: the operation ends, not busy, the wait box closed.
TEST_F(EdidDownloadTest, TcpDownAtThePacketEndsTheOperation) {
    ShowOnTcp();
    OpenFile(WriteFile("a.BIN", MakeEdid(0)));
    trace.Clear();
    loop.Schedule(loop.NowMs() + 100, [this] { state.tcpConnected = 0; });
    Press(kDownloadButton, 8000);
    ASSERT_EQ(CommandText(trace.Of(TraceKind::ToDevice).back().bytes), "03 07 56 00 00");
    EXPECT_TRUE(SentPacket().empty());
    EXPECT_EQ(Notices(), Strings{"Connect to Matrix failed!"});
    EXPECT_EQ(Times(TraceKind::WaitClosed).size(), 1u);
    EXPECT_EQ(Times(TraceKind::NoticeOpened).at(0), Times(TraceKind::WaitClosed).at(0));
    EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    EXPECT_FALSE(page->Busy());
}

TEST_F(EdidDownloadTest, CancelledChooserChangesNothing) {
    OpenPage();
    dialogs.AnswerWithCancel();
    page->Click(kOpenButton);
    EXPECT_EQ(page->ItemText(kPathEdit), "");
    EXPECT_TRUE(Notices().empty());
}

}  // namespace
}  // namespace mc::test
