// The EDID file rules on files made by the test, and the download packet's layout.

#include "edid/edid_file.h"

#include "edid_fixture.h"

namespace mc::test {
namespace {

// Gives two upper-case digits as the reasons do, so 9 becomes 0x09; the four characters and the
// terminating null fit the 8 bytes.
std::string Hex(std::uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// Changes a copy and leaves the block's checksum as it was; `at` must lie inside the bytes, as it
// is not checked here.
Bytes Broken(Bytes e, std::size_t at, std::uint8_t value) {
    e[at] = value;
    return e;
}

TEST(EdidFile, TableOfFiles) {
    EdidImage before{};
    before.fill(0x77);
    struct Case {
        const char* name;
        Bytes content;
        FileVerdict verdict;
        std::size_t edidSize;
        std::string reason = {};
    };
    Bytes extCount2 = MakeEdid(1);
    // The raised count leaves block 0's sum at 1, yet the table expects the count as the reason
    // and Ignored as the verdict, so the count is judged before the checksum.
    extCount2[126] = 2;
    // The EDID's size follows byte 126, not the file's length: the 256-byte file that counts no
    // extension gives 128. Its upper half is not summed either, as 128 times 0x55 leaves 0x80 and
    // the file is still accepted. For a bad sum the reason names the right byte: the extension
    // block of MakeEdid(1) adds up to 0x02 + 0x03 + 0x11 = 0x16, so 0xEA is expected.
    const Case cases[] = {
        {"valid 128 bytes", MakeEdid(0), FileVerdict::Accepted, 128},
        {"valid 256 bytes", MakeEdid(1), FileVerdict::Accepted, 256},
        {"256 bytes, no extension counted", [] { Bytes e = MakeEdid(0); e.resize(256, 0x55); return e; }(),
         FileVerdict::Accepted, 128},
        {"broken header", Broken(MakeEdid(0), 7, 0xFF), FileVerdict::Rejected, 0,
         "bytes 0..7 are not the EDID header 00 FF FF FF FF FF FF 00"},
        {"bad base sum", Broken(MakeEdid(1), 127, 0x99), FileVerdict::Rejected, 0,
         "block 0's checksum (byte 127) is 0x99, expected " + Hex(MakeEdid(1)[127])},
        {"bad extension sum", Broken(MakeEdid(1), 255, 0x99), FileVerdict::Rejected, 0,
         "block 1's checksum (byte 255) is 0x99, expected " + Hex(MakeEdid(1)[255])},
        {"byte 126 = 2", extCount2, FileVerdict::Ignored, 0, "byte 126 counts 2 extension blocks; the device takes at most one"},
        {"129 bytes", [] { Bytes e = MakeEdid(0); e.push_back(0); return e; }(), FileVerdict::Rejected, 0,
         "the file holds 129 bytes; an EDID file the device takes holds 128 or 256"},
        {"empty", {}, FileVerdict::Rejected, 0, "the file holds 0 bytes; an EDID file the device takes holds 128 or 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileCheck check = CheckEdidFile(c.content, before);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.edidSize, c.edidSize);
        EXPECT_EQ(check.reason, c.reason);
    }
}

// A 128-byte file replaces the lower half only; a 128-byte file that counts one extension
// is refused, whatever upper half it would keep: that would be another display's extension.
TEST(EdidFile, ShortFileKeepsTheUpperHalf) {
    EdidImage before{};
    before.fill(0x77);
    const Bytes base = MakeEdid(0);
    const FileCheck check = CheckEdidFile(base, before);
    ASSERT_EQ(check.verdict, FileVerdict::Accepted);
    EXPECT_TRUE(std::equal(base.begin(), base.end(), check.candidate.begin()));
    EXPECT_TRUE(std::all_of(check.candidate.begin() + 128, check.candidate.end(), [](auto b) { return b == 0x77; }));

    const Bytes full = MakeEdid(1);
    EdidImage withExtension{};
    std::copy(full.begin(), full.end(), withExtension.begin());
    Bytes counted(full.begin(), full.begin() + 128);  // byte 126 = 1, extension only in the image
    // One image holds the very extension the file leaves out, the other 0x77 throughout; the same
    // refusal for both shows that the image has no say.
    for (const EdidImage& upper : {withExtension, before}) {
        const FileCheck refused = CheckEdidFile(counted, upper);
        EXPECT_EQ(refused.verdict, FileVerdict::Rejected);
        EXPECT_EQ(refused.reason, "byte 126 announces an extension block, but the file holds only the 128-byte base block");
    }
}

TEST(EdidFile, DownloadPacketCarriesTheImageAtOneTo256) {
    EdidImage image{};
    // The values run from 1 to 255 and then wrap to 0, so packet[n] must equal n for n from 1 to
    // 255; a copy shifted by one byte would not match.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i + 1);
    const EdidDownloadPacket packet = BuildDownloadPacket(image);
    EXPECT_EQ(packet.size(), 290u);
    EXPECT_EQ(packet[0], 0);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), packet.begin() + 1));
    EXPECT_TRUE(std::all_of(packet.begin() + 257, packet.end(), [](auto b) { return b == 0; }));
}

TEST(EdidFile, ReadingTellsWrongLengthAndUnreadableFiles) {
    const auto dir = std::filesystem::temp_directory_path() / "edid-file-read-test";
    std::filesystem::create_directories(dir);
    const auto write = [&](const char* name, const Bytes& b) {
        const std::string path = (dir / name).string();
        // Binary mode matters: the monitor name ends in a 0x0A byte, which text mode on Windows
        // would write as two bytes. The unnamed stream closes at the end of the statement, so the
        // file is complete before it is read.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return path;
    };
    const FileRead good = ReadEdidFile(write("good.BIN", MakeEdid(1)));
    EXPECT_EQ(good.outcome, ReadOutcome::Read);
    EXPECT_EQ(good.content, MakeEdid(1));
    EXPECT_EQ(ReadEdidFile(write("long.BIN", Bytes(129, 0))).outcome, ReadOutcome::WrongLength);
    EXPECT_EQ(ReadEdidFile((dir / "missing.BIN").string()).outcome, ReadOutcome::Unreadable);
    EXPECT_EQ(ReadEdidFile(dir.string()).outcome, ReadOutcome::Unreadable);  // a folder
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mc::test
