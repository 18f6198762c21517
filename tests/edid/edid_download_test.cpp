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
    // One extension makes this a 256-byte file, so each of the packet's 256 image bytes comes from
    // the file and none from what the page held before.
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
    // The whole frame is compared, because the five-byte command text of this header, 03 07 56 00
    // 00, would not show the 01 that follows. The 13 bytes add up to 0x200, which is 0 in one
    // byte.
    EXPECT_EQ(HexText(sent[2].bytes), "A5 5B 03 07 56 00 00 01 00 00 00 00 9F");
    ASSERT_EQ(sent[3].bytes.size(), 290u);
    EXPECT_EQ(sent[3].timeMs, sent[2].timeMs + 200);
    EXPECT_EQ(sent[3].bytes[0], 0);
    EXPECT_EQ(Bytes(sent[3].bytes.begin() + 1, sent[3].bytes.begin() + 257), edid);
    // The layout is one zero byte, 256 image bytes and 33 zero bytes: 1 + 256 + 33 = 290.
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
    // Row 4 picks all inputs: the third command below carries FE where the download to one input
    // carried 01. Over serial the second byte is 06 instead of 07, and 03 0B goes out first.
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
    // Press reads the same clock, so the scheduled change comes 100 ms after the click and before
    // the packet, which follows the header by 200 ms.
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
    // The fill 0x22 marks this EDID in bytes 10 and 130. The broken copies below use the default
    // 0x11, so bytes taken over from one of them would show in the packet at the end.
    const Bytes good = MakeEdid(1, 0x22);
    const std::string goodPath = WriteFile("good.BIN", good);
    OpenFile(goodPath);
    Bytes badHeader = MakeEdid(0);
    badHeader[0] = 1;
    Bytes badSum = MakeEdid(1);
    badSum[200] ^= 1;
    Bytes twoExtensions = MakeEdid(1);
    // Raising the count from 1 to 2 also puts block 0's sum at 1, but the expected reason is the
    // count, which is therefore judged before the checksum. This case alone is refused without a
    // notice.
    twoExtensions[126] = 2;
    const Bytes baseOfTwo(good.begin(), good.begin() + 128);  // byte 126 = 1, and no extension
    struct Case {
        const char* name;
        std::string path;
        Strings notices;
        std::string reason;  // what the sent log and the tooltip say
    };
    const Case cases[] = {
        {"broken header", WriteFile("header.BIN", badHeader), {"Please select the correct EDID file!"},
         "bytes 0..7 are not the EDID header"},
        {"bad extension sum", WriteFile("sum.BIN", badSum), {"Please select the correct EDID file!"},
         "block 1's checksum (byte 255) is"},
        {"129 bytes", WriteFile("long.BIN", Bytes(129, 0)), {"Please select the correct EDID file!"},
         "the file holds 129 bytes"},
        {"128 bytes announcing an extension", WriteFile("base.BIN", baseOfTwo), {"Please select the correct EDID file!"},
         "byte 126 announces an extension block, but the file holds only the 128-byte base block"},
        {"byte 126 = 2", WriteFile("two.BIN", twoExtensions), {}, "byte 126 counts 2 extension blocks"},
        {"unreadable", goodPath + ".gone", {"Cannot read the EDID file!"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        // An emptied log lets starts_with below see the text of this case, not one left by the
        // case before.
        page->SetItemText(kSentLog, "");
        OpenFile(c.path);
        loop.RunFor(2000);
        EXPECT_EQ(Notices(), c.notices);
        EXPECT_TRUE(SentCommands().empty());
        EXPECT_EQ(page->ItemText(kPathEdit), goodPath);
        EXPECT_EQ(page->FilePath(), goodPath);
        // The unreadable file has its own notice and no reason in the table, so the log and
        // tooltip checks are passed over.
        if (c.reason.empty()) continue;
        const std::string refusal = "Not taken: " + c.path + ": " + c.reason;
        EXPECT_TRUE(page->LastRefusal().starts_with(refusal)) << page->LastRefusal();
        EXPECT_TRUE(page->ItemText(kSentLog).starts_with(refusal)) << page->ItemText(kSentLog);
        EXPECT_TRUE(page->Item(kPathEdit).tooltip.starts_with(refusal));
        EXPECT_NE(page->Item(kPathEdit).tooltip.find("Manufacturer: ABC"), std::string::npos) << "the loaded EDID's summary";
    }
    trace.Clear();
    Press(kDownloadButton);
    // The refusals ran on this same page, so a packet equal to the good file proves that none of
    // them changed the loaded image.
    const Bytes packet = SentPacket();
    ASSERT_EQ(packet.size(), 290u);
    EXPECT_EQ(Bytes(packet.begin() + 1, packet.begin() + 257), good);
}

// A longer, valid EDID is offered in the 256 bytes the device takes, as a question: Yes takes
// its base block and its CTA-861 block; No leaves the loaded EDID as it was, with no notice.
TEST_F(EdidDownloadTest, ALongerValidEdidIsOfferedInTheBytesTheDeviceTakes) {
    ShowOnTcp();
    const Bytes cta = MakeEdid(1, 0x22);
    Bytes longer(cta.begin(), cta.begin() + 128);
    Bytes displayId(128, 0);
    displayId[0] = 0x70;
    // Negating the block's one other non-zero byte closes it: 0x70 + 0x90 = 0x100, which is 0 in
    // one byte.
    displayId[127] = static_cast<std::uint8_t>(-0x70);
    longer.insert(longer.end(), displayId.begin(), displayId.end());
    // With the CTA-861 block last, simply cutting the file at 256 bytes would keep the DisplayID
    // block and fail the comparison at the end.
    longer.insert(longer.end(), cta.begin() + 128, cta.end());
    longer[126] = 2;
    // Byte 126 grew by 1, so the checksum shrinks by 1 to keep block 0 at sum 0.
    longer[127] = static_cast<std::uint8_t>(cta[127] - 1);
    const std::string first = WriteFile("first.BIN", MakeEdid(0, 0x33));
    OpenFile(first);
    const std::string path = WriteFile("long.BIN", longer);

    // No comes first, while first.BIN is still loaded; after a Yes the page would hold the long
    // file, and a kept path could not be told from a new one.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        trace.Clear();
        dialogs.AnswerQuestionWith(yes);
        OpenFile(path);
        loop.RunFor(2000);
        const std::vector<TraceEvent> asked = trace.Of(TraceKind::MessageBoxOpened);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].detail, "Yes/No");
        EXPECT_NE(asked[0].text.find("holds an EDID of 384 bytes; the device takes 256"), std::string::npos);
        EXPECT_NE(asked[0].text.find("leaving out block 1 (DisplayID Extension Block)?"), std::string::npos) << asked[0].text;
        EXPECT_TRUE(Notices().empty());
        EXPECT_EQ(page->FilePath(), yes ? path : first);
    }
    EXPECT_EQ(page->ImageSize(), 256u);
    // The base block must match in full, so byte 126 has to be back from 2 to 1 and the checksum
    // back to cta[127].
    EXPECT_TRUE(std::equal(cta.begin(), cta.end(), page->Image().begin())) << "the base block and the CTA-861 block";
}

// A 128-byte file replaces the lower half; the upper half of the 256-byte file before stays.
TEST_F(EdidDownloadTest, ShortFileKeepsTheUpperHalfOfThePacket) {
    ShowOnTcp();
    const Bytes full = MakeEdid(1, 0x22), base = MakeEdid(0, 0x33);
    OpenFile(WriteFile("full.BIN", full));
    // The order matters: the short file has to come second to find an upper half worth keeping.
    // Its 0x33 in byte 10 tells it from the 0x22 of the full file.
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
    // At 100 ms after the click the header is out and the packet still waiting, so the page meets
    // the lost link when the packet falls due.
    loop.Schedule(loop.NowMs() + 100, [this] { state.tcpConnected = 0; });
    Press(kDownloadButton, 8000);
    ASSERT_EQ(CommandText(trace.Of(TraceKind::ToDevice).back().bytes), "03 07 56 00 00");
    EXPECT_TRUE(SentPacket().empty());
    EXPECT_EQ(Notices(), Strings{"Connect to Matrix failed!"});
    EXPECT_EQ(Times(TraceKind::WaitClosed).size(), 1u);
    // Both must carry the same time on the virtual clock, so the wait box does not stay open
    // behind the notice.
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
