// The upgrade against the simulated switcher: choosing the file, a part-1 image from start
// to success on either link, the 64 KiB boundary, and a part-2 image with a part-3 section.

#include "firmware/firmware_fixture.h"

#include <algorithm>

#include "firmware/part_layout.h"
#include "link/app_state.h"
#include "sim/device_faults.h"

namespace mc::test {
namespace {

constexpr const char* kSuccessMessages =
    "Upgrading Part_1.1.0.0...\r\n"
    "System rebooting,Please wait...\r\n"
    "System reboot ok\r\n"
    "Part_1.1.0.0 upgrading complete\r\n"
    "Firmware upgrade Successfully\r\n";

TEST_F(FirmwarePageTest, UpgradeBeforeAnyFileFailsAndSendsNothing) {
    ShowOnSerial();
    Upgrade();
    loop.RunFor(2000);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Upgrade failed!"});
    EXPECT_TRUE(trace.Of(TraceKind::ToDevice).empty()) << trace.Dump();
    EXPECT_EQ(page->upgradeRunning, 0);
    EXPECT_TRUE(page->Item(kUpgradeButton).enabled);
}

// The ending is compared exactly; a file the page ignores changes nothing, not even the path.
TEST_F(FirmwarePageTest, OpenTakesFwAndBinEndingsOnly) {
    ShowOnSerial();
    struct Case {
        const char* name;
        bool taken;
    };
    const Case cases[] = {{"a.BIN", true}, {"b.fw", true}, {"c.bin", false}, {"d.FW", false}, {"e.fwx", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = page->ItemText(kFilePath);
        const std::string path = WriteFile(c.name, MergedImage({{Counting(300), {}, {}, {}}}));
        Open(path);
        EXPECT_EQ(page->ItemText(kFilePath), c.taken ? path : before);
        EXPECT_EQ(page->Image().Length(), c.taken ? 302u : (before.empty() ? 0u : 302u));
    }
    const std::vector<TraceEvent> asked = trace.Of(TraceKind::FileChooserOpened);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].detail, "Binary file(*.fw)|*.fw||");
    EXPECT_TRUE(Notices().empty());
}

// A file the image cannot take is refused with a notice; the loaded image and its path stay,
// and a FIFO does not hold the window until someone writes to it.
TEST_F(FirmwarePageTest, AFileTheImageCannotTakeIsRefusedAndTheLoadedImageKept) {
    ShowOnSerial();
    const NotARegularFile fifo(WriteFile("unused", {}) + ".fw");
    ASSERT_TRUE(fifo.Made());
    const std::string folder = WriteFile("unused2", {}) + ".fw";
    std::filesystem::create_directory(folder);
    const struct {
        const char* name;
        std::string path;
        const char* notice;
    } cases[] = {
        {"over the limit", WriteFile("big.fw", Bytes(kImageCapacity + 1, 0)), "Firmware file too long!"},
        {"empty", WriteFile("empty.fw", {}), "Firmware file too short!"},
        {"one byte", WriteFile("one.fw", {0xA5}), "Firmware file too short!"},
        {"two bytes", WriteFile("two.fw", {0xA5, 0x5A}), "Firmware file too short!"},
        {"a FIFO", fifo.Path(), "The firmware file is not a regular file!"},
        {"a folder", folder, "The firmware file is not a regular file!"},
    };
    const Bytes small = Counting(300, 0x42);
    OpenImage({{small, {}, {}, {}}}, "small.fw");
    const std::string kept = page->ItemText(kFilePath);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace.Clear();
        Open(c.path);
        loop.RunFor(2000);
        EXPECT_EQ(Notices(), std::vector<std::string>{c.notice});
        EXPECT_EQ(page->ItemText(kFilePath), kept);
        EXPECT_EQ(page->Image().Length(), 302u);
        EXPECT_EQ(page->Image().At(2), small[0]);
    }
}

// The file is read byte for byte: a system that reads files as text would turn CR LF into
// LF and stop at 0x1A. Every pair of bytes that differ as CR and LF do is in the data, so
// the scrambled file holds CR LF whatever its key.
TEST_F(FirmwarePageTest, LineEndsAndEndOfFileBytesInTheFileAreImageBytes) {
    ShowOnSerial();
    Bytes data;
    for (int x = 0; x < 256; ++x) data.insert(data.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x ^ 0x07)});
    const Bytes file = MergedImage({{data, {}, {}, {}}});
    const Bytes lineEnd = {0x0D, 0x0A};
    ASSERT_NE(std::search(file.begin(), file.end(), lineEnd.begin(), lineEnd.end()), file.end());
    ASSERT_NE(std::find(file.begin(), file.end(), 0x1A), file.end());
    Open(WriteFile("text-like.fw", file));
    loop.RunFor(2000);
    EXPECT_TRUE(Notices().empty());
    Bytes expected = file;
    UnscrambleImage(expected, expected.size());
    const std::span<const std::uint8_t> image = page->Image().Bytes();
    EXPECT_EQ(Bytes(image.begin(), image.end()), expected);
}

// A shorter file after a longer one: the block behind its last byte carries zeros, never the
// earlier file's bytes.
TEST_F(FirmwarePageTest, ANewFilesUpgradeNeverReadsAnEarlierFilesBytes) {
    ShowOnSerial();
    OpenImage({{Counting(2000, 3), {}, {}, {}}}, "long.fw");
    const Bytes data = Counting(512, 4);
    OpenImage({{data, {}, {}, {}}}, "short.fw");
    Upgrade();
    loop.RunFor(30000);
    const std::vector<TraceEvent> blocks = SentBlocks();
    ASSERT_EQ(blocks.size(), 3u) << trace.Dump();
    EXPECT_EQ(Bytes(blocks[2].bytes.begin() + 1, blocks[2].bytes.end()), Bytes(256, 0));
    EXPECT_EQ(Messages(), kSuccessMessages);
}

// 512 bytes of part-1 data: blocks 0 and 1 with data commands, then a third block, the 256
// buffer bytes behind the file, with the last-block command.
TEST_F(FirmwarePageTest, APart1ImageIsWrittenOnEitherLink) {
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "serial");
        page.reset();
        tcp ? ShowOnTcp() : ShowOnSerial();
        const Bytes data = Counting(512);
        OpenImage({{data, {}, {}, {}}});
        Upgrade();
        loop.RunFor(40000);

        EXPECT_EQ(Commands(), (std::vector<std::string>{
                                  "20 01 01 00 00", "20 01 80 00 00", "20 01 10 00 00", "20 01 AA 00 00",
                                  "20 01 AA 00 00", "20 01 56 00 FE", "01 01 00 00 00", "01 01 00 00 00",
                                  "01 01 00 00 00"}))
            << trace.Dump();
        const std::vector<TraceEvent> frames = SentFrames();
        ASSERT_EQ(frames.size(), 9u);
        EXPECT_EQ(HexText(frames[0].bytes), "A5 5B 20 01 01 00 00 00 00 40 00 00 9E");
        EXPECT_EQ(HexText(frames[4].bytes), "A5 5B 20 01 AA 00 00 01 01 40 01 00 F2");
        EXPECT_EQ(HexText(frames[5].bytes), "A5 5B 20 01 56 00 FE 00 01 40 02 00 48");
        EXPECT_EQ(HexText(frames[6].bytes), "A5 5B 01 01 00 00 00 00 00 40 00 00 BE");

        // Each block 200 ms (the first) or 100 ms behind its command, its sum in byte 0.
        const std::vector<TraceEvent> blocks = SentBlocks();
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[0].timeMs - frames[3].timeMs, 200);
        EXPECT_EQ(blocks[1].timeMs - frames[4].timeMs, 100);
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            Bytes expected(data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(k * 256, 512)),
                           data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(k * 256 + 256, 512)));
            expected.resize(256, 0);
            std::uint8_t sum = 0;
            for (std::uint8_t b : expected) sum = static_cast<std::uint8_t>(sum + b);
            EXPECT_EQ(blocks[k].bytes[0], static_cast<std::uint8_t>(0 - sum)) << "block " << k;
            EXPECT_EQ(Bytes(blocks[k].bytes.begin() + 1, blocks[k].bytes.end()), expected) << "block " << k;
        }
        Bytes received = device.Firmware().Received(1);
        ASSERT_EQ(received.size(), 768u);
        EXPECT_EQ(Bytes(received.begin(), received.begin() + 512), data);

        EXPECT_EQ(Messages(), kSuccessMessages);
        EXPECT_EQ(page->upgradeRunning, 0);
        EXPECT_TRUE(page->Item(kUpgradeButton).enabled);
        EXPECT_EQ(page->Item(kProgress).position, 0);
        EXPECT_EQ(page->Item(kProgress).rangeMax, 512);
        EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
        EXPECT_TRUE(Notices().empty());
        // The sent log holds the separators and "Send data:" lines alone, never a frame.
        std::string log = page->ItemText(kSentLog);
        for (std::size_t at; (at = log.find("Send data:\r\n")) != std::string::npos;) log.erase(at, 12);
        EXPECT_EQ(log.find_first_not_of("\r\n"), std::string::npos) << page->ItemText(kSentLog);
        EXPECT_NE(page->ItemText(kSentLog).find("Send data:\r\n\r\n"), std::string::npos);
    }
}

// The device keeps the second block but its acknowledgement is lost: 7 s later the page
// sends the block's command and the block again, at once, and the upgrade goes on to its end.
TEST_F(FirmwarePageTest, ABlockWhoseAcknowledgementIsLostIsSentAgainAndTheUpgradeSucceeds) {
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "TCP" : "serial");
        page.reset();
        device = sim::MatrixDevice{};
        tcp ? ShowOnTcp() : ShowOnSerial();
        const Bytes data = Counting(512);
        OpenImage({{data, {}, {}, {}}});
        device.Faults().dropBlockAck = 2;
        Upgrade();
        loop.RunFor(40000);

        const std::vector<TraceEvent> frames = SentFrames();
        const std::vector<TraceEvent> blocks = SentBlocks();
        ASSERT_EQ(blocks.size(), 4u) << trace.Dump();
        EXPECT_EQ(blocks[2].bytes, blocks[1].bytes);
        const auto retried = std::find_if(frames.begin(), frames.end(),
                                          [&](const TraceEvent& e) { return e.timeMs == blocks[1].timeMs + 7000; });
        ASSERT_NE(retried, frames.end()) << "the block's command went before it" << trace.Dump();
        EXPECT_EQ(HexText(retried->bytes), "A5 5B 20 01 AA 00 00 01 01 40 01 00 F2");
        EXPECT_GE(blocks[2].timeMs, retried->timeMs);
        EXPECT_EQ(Bytes(device.Firmware().Received(1).begin(), device.Firmware().Received(1).begin() + 512), data);
        EXPECT_EQ(Messages(), kSuccessMessages);
        EXPECT_TRUE(Notices().empty());
        EXPECT_EQ(BusyValues(), std::vector<std::int64_t>{0});
    }
}

TEST_F(FirmwarePageTest, ThePageRefusesAPageChangeWhileTheUpgradeRuns) {
    ShowOnSerial();
    OpenImage({{Counting(300), {}, {}, {}}});
    Upgrade();
    EXPECT_TRUE(page->BlocksPageChange());
    EXPECT_FALSE(page->Item(kUpgradeButton).enabled);
    loop.RunFor(40000);
    EXPECT_FALSE(page->BlocksPageChange());
}

// Block number 240 is announced as B0 01; its B0 acknowledgement skips the blocks of indexes
// 241..255 (counted, not sent) and goes on with index 256 as block number 0.
TEST_F(FirmwarePageTest, The64KiBBoundaryOfPart1) {
    ShowOnSerial();
    device.Faults().neverBackFromReboot = true;  // the progress stays as the blocks left it
    const Bytes data = CountingPart1(65536 + 300, 5);
    OpenImage({{data, {}, {}, {}}});
    Upgrade();
    loop.RunFor(200000);

    const std::vector<TraceEvent> frames = SentFrames();
    std::vector<TraceEvent> dataCommands;
    for (const TraceEvent& f : frames)
        if (f.bytes[2] == 0x20 && (f.bytes[4] == 0xAA || f.bytes[4] == 0x56)) dataCommands.push_back(f);
    ASSERT_EQ(dataCommands.size(), 243u) << "indexes 0..240, 256 and 257";
    EXPECT_EQ(HexText(dataCommands[240].bytes), "A5 5B 20 01 AA 00 00 01 01 B0 01 00 82");
    EXPECT_EQ(HexText(dataCommands[241].bytes), "A5 5B 20 01 AA 00 00 01 01 40 00 00 F3");
    EXPECT_EQ(HexText(dataCommands[242].bytes), "A5 5B 20 01 56 00 FE 00 01 40 01 00 49");

    const std::vector<TraceEvent> blocks = SentBlocks();
    ASSERT_GE(blocks.size(), 243u);
    EXPECT_EQ(Bytes(blocks[240].bytes.begin() + 1, blocks[240].bytes.end()),
              Bytes(data.begin() + 240 * 256, data.begin() + 241 * 256));
    EXPECT_EQ(Bytes(blocks[241].bytes.begin() + 1, blocks[241].bytes.end()),
              Bytes(data.begin() + 65536, data.begin() + 65536 + 256));
    EXPECT_EQ(page->progressPos, 241 * 256 + 3840 + 2 * 256);
    // The device placed the blocks after the boundary in its next 64 KiB.
    const Bytes& received = device.Firmware().Received(1);
    ASSERT_GE(received.size(), 65536u + 300);
    EXPECT_EQ(Bytes(received.begin() + 65536, received.begin() + 65536 + 300),
              Bytes(data.begin() + 65536, data.end()));
}

// An image of the largest size the page takes, against a device that answers every B0 01
// with B0: each acknowledgement takes the upgrade to the next 64 KiB bank, so every bank is
// written once, without the 15 blocks at its end, and the block numbers start again at 0.
TEST_F(FirmwarePageTest, ALargestPart1ImageIsWrittenBankByBank) {
    ShowOnSerial();
    const Bytes data = CountingPart1(kImageCapacity - 2, 9);
    OpenImage({{data, {}, {}, {}}});
    Upgrade();
    loop.RunFor(400000);
    EXPECT_EQ(Messages(), kSuccessMessages);
    EXPECT_EQ(SentBlocks().size(), 737u) << "782 blocks, 15 of each of three full banks skipped";
    const Bytes& received = device.Firmware().Received(1);
    ASSERT_GE(received.size(), data.size());
    Bytes expected = data;
    for (std::size_t o = 0; o < expected.size(); ++o)
        if (SkippedAtBoundary(LastBlock(o))) expected[o] = 0;  // never sent
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), received.begin()));
    EXPECT_EQ(page->progressPos, 0);
}

// Part 1's last block lies in its second bank, where block numbers start again at 0: when
// its command goes unanswered, the repeat is the last-block command again, chosen by the
// block's index rather than its number.
TEST_F(FirmwarePageTest, ARepeatedLastBlockBeyondTheFirstBankIsStillTheLastBlock) {
    ShowOnSerial();
    const Bytes data = CountingPart1(65536 + 300, 5);  // last block: index 257, number 1
    OpenImage({{data, {}, {}, {}}});
    // start, two prepares and the commands of blocks 0..240 and 256 are answered
    device.Faults().silentAfterFrames = device.FramesReceived() + 3 + 242;
    Upgrade();
    for (int i = 0; i < 4000 && page->blockIndex != 257; ++i) loop.RunFor(50);
    loop.RunFor(1000);
    device.Faults().silentAfterFrames = -1;
    loop.RunFor(60000);
    std::vector<std::string> lastBlockCommands;
    for (const std::string& c : Commands())
        if (c.starts_with("20 01 56")) lastBlockCommands.push_back(c);
    EXPECT_EQ(lastBlockCommands.size(), 2u) << "sent, then repeated";
    EXPECT_EQ(Messages(), kSuccessMessages);
}

// While the next block number is 240 every frame the page sends carries B0 01: here the last
// block of a part-2 image is block 240, so the reboot wait's queries carry it.
TEST_F(FirmwarePageTest, EveryFrameWhileTheBlockNumberIs240CarriesTheBoundaryMark) {
    ShowOnSerial();
    OpenImage({{{}, Counting(240 * 256 + 10), {}, {}}});
    Upgrade();
    loop.RunFor(200000);
    const std::vector<TraceEvent> frames = SentFrames();
    std::vector<std::string> queries;
    for (const TraceEvent& f : frames)
        if (f.bytes[2] == 0x01) queries.push_back(HexText(f.bytes));
    ASSERT_FALSE(queries.empty());
    for (const std::string& q : queries) EXPECT_EQ(q, "A5 5B 01 01 00 00 00 00 00 B0 01 00 4D");
    EXPECT_EQ(page->blockNumber, 240);
}

// The bytes A5 5A behind the slave marker begin no section in the upgrade's scan, whether
// they lie inside the slave's data or begin a main section put behind it by hand: the slave
// part carries them to the end of the image, and the upgrade completes.
class MainMarkerBehindSlave : public FirmwarePageTest {
protected:
    void ExpectUpgradedAsSlave(const Bytes& slave) {
        ShowOnSerial();
        OpenPlain(PlainLayout({{{}, slave, {}, {}}}));
        Upgrade();
        loop.RunFor(60000);
        EXPECT_EQ(Messages(),
                  "Upgrading Part_2.1.0.0...\r\n"
                  "Part_2.1.0.0 upgrading complete\r\n"
                  "System rebooting,Please wait...\r\n"
                  "System reboot ok\r\n"
                  "Firmware upgrade Successfully\r\n")
            << trace.Dump();
        const Bytes& received = device.Firmware().Received(2);
        ASSERT_GE(received.size(), slave.size());
        EXPECT_TRUE(std::equal(slave.begin(), slave.end(), received.begin()));
    }
};

TEST_F(MainMarkerBehindSlave, InsideTheSlaveData) {
    Bytes slave = Counting(300, 1);
    slave[100] = 0xA5, slave[101] = 0x5A;
    ExpectUpgradedAsSlave(slave);
}

TEST_F(MainMarkerBehindSlave, BeginningAMainSectionOutOfOrder) {
    Bytes slave = Counting(300, 1);
    const Bytes main = PlainLayout({{Counting(600), {}, {}, {}}});
    slave.insert(slave.end(), main.begin(), main.end());
    ExpectUpgradedAsSlave(slave);
}

// An image without part 1: part 2 runs to the part-3 marker; after its reboot part 3 is
// started and its block sent, uncounted, and with no reply to end it the block time-outs do.
TEST_F(FirmwarePageTest, APart2ImageWithAPart3Section) {
    ShowOnSerial();
    const Bytes slave = Counting(300, 1), ir = Counting(10, 2);
    OpenImage({{{}, slave, ir, {}}});
    Upgrade();
    loop.RunFor(60000);

    EXPECT_EQ(Commands(), (std::vector<std::string>{"20 02 01 00 00", "20 02 AA 00 00", "20 02 56 00 FE",
                                                    "01 01 00 00 00", "01 01 00 00 00", "01 01 00 00 00",
                                                    "20 02 03 00 00", "20 03 AA 00 00"}))
        << trace.Dump();
    EXPECT_EQ(Bytes(device.Firmware().Received(2).begin(), device.Firmware().Received(2).begin() + 300), slave);
    EXPECT_EQ(Bytes(device.Firmware().Received(3).begin(), device.Firmware().Received(3).begin() + 10), ir);
    EXPECT_EQ(Messages(),
              "Upgrading Part_2.1.0.0...\r\n"
              "Part_2.1.0.0 upgrading complete\r\n"
              "System rebooting,Please wait...\r\n"
              "System reboot ok\r\n");
    EXPECT_EQ(page->currentPart, 3);
    EXPECT_EQ(Notices(), std::vector<std::string>{"Time out!"});
    EXPECT_EQ(page->upgradeRunning, 0);
}

// The buttons that clear: the Messages box during an upgrade, later lines going on in it.
TEST_F(FirmwarePageTest, ClearEmptiesTheMessagesBoxAndLaterLinesFollow) {
    ShowOnSerial();
    OpenImage({{Counting(300), {}, {}, {}}});
    Upgrade();
    loop.RunFor(100);
    EXPECT_EQ(Messages(), "Upgrading Part_1.1.0.0...\r\n");
    page->Click(kMessagesClear);
    EXPECT_EQ(Messages(), "");
    loop.RunFor(40000);
    EXPECT_EQ(Messages(),
              "System rebooting,Please wait...\r\n"
              "System reboot ok\r\n"
              "Part_1.1.0.0 upgrading complete\r\n"
              "Firmware upgrade Successfully\r\n");
}

}  // namespace
}  // namespace mc::test
