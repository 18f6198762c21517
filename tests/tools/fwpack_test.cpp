// matrix-fwpack: "pack" writes the sections in their order, scrambled; "info" reads a file as
// the upgrade will; wrong command lines exit 2, missing or unusable files 1.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/firmware_image.h"
#include "firmware/merged_image.h"
#include "firmware/part_layout.h"
#include "fwpack.h"
#include "support/file_text.h"
#include "support/test_files.h"

namespace mc::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Runs matrix-fwpack inside the test process, through RunFwpack with string streams for its two
// outputs, and checks the exit code, the text and the file it leaves. Each test writes its input
// images into the fixture's own folder, passes their paths on a command line and reads back what
// came of it. Packed files are unscrambled before they are compared with the expected bytes.
// Layouts that "pack" refuses are built directly with MergedImage or PlainLayout, so that "info"
// can be tried on them too.
struct ToolRun {
    int code;
    std::string out, err;
};

// The arguments start at the command; no program name goes before them. Both streams are captured
// apart because the tests tell a report on `out` from an error on `err`.
ToolRun Fwpack(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = fwpack::RunFwpack(args, out, err);
    return {code, out.str(), err.str()};
}

// A main image of 0x33 with the padding 0xFF where the upgrade skips its blocks.
Bytes Padded(std::size_t size) {
    Bytes image(size, 0x33);
    // LastBlock of an offset is the block holding that byte, offset / 256. So 61695 (block 240)
    // keeps 0x33, while 61696 to 65535 (blocks 241 to 255) become 0xFF, and the same again in each
    // further 64 KiB.
    for (std::size_t o = 0; o < size; ++o)
        if (firmware::SkippedAtBoundary(firmware::LastBlock(o))) image[o] = 0xFF;
    return image;
}

// GoogleTest makes a new fixture for each test, so each has an empty folder of its own and file
// names may recur between tests.
class FwpackTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string PathOf(const std::string& name) const { return (fs::path(dir.Path()) / name).string(); }
    // Returns the path, so a call can stand right in an argument list. A file of the same name is
    // replaced, which the loops over cases rely on.
    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the tool opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
};

TEST_F(FwpackTest, PackWritesTheSectionsInOrderWhateverTheOptionOrder) {
    const std::string slave = Write("slave.bin", Bytes(256, 0x01)), ir = Write("ir.bin", {0x07});
    const std::string out = PathOf("out.fw");
    // The IR image is named first on purpose: the slave section must still come first in the file.
    const ToolRun run = Fwpack({"pack", "--ir", ir, "-o", out, "--slave", slave});
    ASSERT_EQ(run.code, 0) << run.err;
    Bytes plain = FileBytes(out);
    firmware::UnscrambleImage(plain, plain.size());
    Bytes expected{0xA4, 0x5B};
    expected.insert(expected.end(), 256, 0x01);
    expected.insert(expected.end(), {0xA3, 0x5C, 0x07});
    EXPECT_EQ(plain, expected);
    // Two markers of 2 bytes and the data: 2 + 256 + 2 + 1 = 261.
    EXPECT_NE(run.out.find("261 bytes"), std::string::npos) << run.out;
}

TEST_F(FwpackTest, InfoNamesThePartsTheUpgradeFinds) {
    const std::string out = PathOf("two.fw");
    ASSERT_EQ(Fwpack({"pack", "-o", out, "--slave", Write("s.bin", Bytes(300, 1)), "--ir", Write("i.bin", Bytes(5, 2))}).code, 0);
    const ToolRun run = Fwpack({"info", out});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("309 bytes"), std::string::npos) << run.out;
    // Data of 300 bytes goes out as two blocks of 256, the second only partly filled.
    EXPECT_NE(run.out.find("part 2 (slave 1): marker 0xA4 0x5B at 0, data at 2, 300 bytes, 2 blocks sent"), std::string::npos)
        << run.out;
    // The slave part ends at 2 + 300 = 302, where the IR marker stands; its data follows at 304,
    // and 304 + 5 gives the 309 bytes of the file. A single block is accepted for this part,
    // though not for parts 1 and 2.
    EXPECT_NE(run.out.find("part 3 (IR 2): marker 0xA3 0x5C at 302, data at 304, 5 bytes, 1 blocks sent"), std::string::npos)
        << run.out;

    // A main image takes the whole file, the sections behind it included.
    ASSERT_EQ(Fwpack({"pack", "-o", out, "--main", Write("m.bin", Bytes(512, 3)), "--panel", Write("p.bin", Bytes(4, 4))}).code, 0);
    const ToolRun main = Fwpack({"info", out});
    // 512 main bytes, the panel's 2-byte marker and its 4 bytes make 518, which needs a third
    // block for the last 6.
    EXPECT_NE(main.out.find("part 1 (main): marker 0xA5 0x5A at 0, data at 2, 518 bytes, 3 blocks sent"), std::string::npos)
        << main.out;
    EXPECT_EQ(main.out.find("part 4"), std::string::npos) << main.out;
}

TEST_F(FwpackTest, InfoOfAFileThatIsNoImage) {
    const ToolRun run = Fwpack({"info", Write("junk.fw", {0x12, 0x34, 0x56})});
    EXPECT_EQ(run.code, 1);
    // What "info" finds in a file it could read goes to `out`; a file of only two bytes is turned
    // down on `err` instead.
    EXPECT_NE(run.out.find("no section marker at 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Upgrade failed!"), std::string::npos) << run.out;
}

TEST_F(FwpackTest, FailuresAndTheirExitCodes) {
    const std::string image = Write("m.bin", {0x11});
    const std::string empty = Write("empty.bin", {});
    const std::string big = Write("big.bin", Bytes(firmware::kImageCapacity - 4, 0));  // with --ir: one byte over
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {"no command", {}, 2, "no command"},
        {"unknown command", {"unpack"}, 2, "unknown command unpack"},
        {"pack without -o", {"pack", "--main", image}, 2, "needs -o"},
        {"option without file", {"pack", "-o", PathOf("x.fw"), "--main"}, 2, "--main needs a file"},
        {"unknown option", {"pack", "-o", PathOf("x.fw"), "--flash", image}, 2, "unknown option --flash"},
        {"image twice", {"pack", "-o", PathOf("x.fw"), "--main", image, "--main", image}, 2, "given twice"},
        {"info without file", {"info"}, 2, "exactly one file"},
        {"missing image", {"pack", "-o", PathOf("x.fw"), "--main", PathOf("none.bin")}, 1, "none.bin"},
        {"nothing to pack", {"pack", "-o", PathOf("x.fw")}, 1, "nothing to pack"},
        {"only empty images", {"pack", "-o", PathOf("x.fw"), "--slave", empty}, 1, "nothing to pack"},
        {"over the limit", {"pack", "-o", PathOf("x.fw"), "--main", big, "--ir", image}, 1, "200001 bytes, over the limit"},
        {"info of a missing file", {"info", PathOf("none.fw")}, 1, "none.fw"},
        {"info of a file over the limit", {"info", Write("huge.fw", Bytes(firmware::kImageCapacity + 1, 0))}, 1,
         "over the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Fwpack(c.args);
        EXPECT_EQ(run.code, c.code);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (c.code == 2) {
            EXPECT_NE(run.err.find("Try 'matrix-fwpack --help'"), std::string::npos) << run.err;
        }
    }
    EXPECT_FALSE(fs::exists(PathOf("x.fw"))) << "no file is written on a failure";
    // Exactly the limit is taken.
    EXPECT_EQ(Fwpack({"pack", "-o", PathOf("full.fw"), "--main", Write("full.bin", Padded(firmware::kImageCapacity - 2))}).code, 0);
}

// Part 1 runs from its marker to the end of the file; its last block must not be one of those
// the upgrade skips at the 64 KiB boundary. Either way "info" tells, and "pack" writes nothing.
TEST_F(FwpackTest, AFileTheUpgradeCannotFinishIsNotWritten) {
    // The last block is size / 256, so an exact multiple of 256 counts one more block: 241 * 256 =
    // 61696 bytes fill blocks 0 to 240, yet the last block is 241 and the file is refused. One
    // byte less ends in block 240 and passes.
    const struct {
        const char* name;
        std::size_t mainBytes;  // part 1's data: the main image and nothing behind it
        bool refused;
    } cases[] = {
        {"last block 240, sent before the boundary", 240 * 256 + 255, false},
        {"last block 241, the first skipped", 241 * 256, true},
        {"last block 255, the last skipped", 256 * 256 - 1, true},
        {"last block 256, the first sent after it", 256 * 256, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = PathOf("gap.fw");
        // An accepted case leaves its file behind, which would make the next refused case look as
        // if it had written one.
        fs::remove(out);
        // The skipped range is padded, so only the position of the last block can decide the
        // outcome.
        const Bytes main = Padded(c.mainBytes);
        const ToolRun pack = Fwpack({"pack", "-o", out, "--main", Write("main.bin", main)});
        EXPECT_EQ(pack.code, c.refused ? 1 : 0) << pack.err;
        EXPECT_EQ(fs::exists(out), !c.refused);
        if (c.refused) {
            EXPECT_NE(pack.err.find("nothing written: part 1's last block"), std::string::npos) << pack.err;
        }

        // MergedImage gives the scrambled file without the checks of "pack". The images stand in
        // the order main, slave, IR, panel.
        const Bytes file = firmware::MergedImage({main, {}, {}, {}});
        const ToolRun info = Fwpack({"info", Write("by-hand.fw", file)});
        EXPECT_EQ(info.code, c.refused ? 1 : 0);
        // Compares two truth values, so the message must also be absent where the upgrade can
        // finish.
        EXPECT_EQ(info.out.find("the upgrade ends in \"Time out!\"") != std::string::npos, c.refused) << info.out;
    }
    // A slave image holding its own section marker would start part 2 again.
    const ToolRun marker = Fwpack({"pack", "-o", PathOf("marker.fw"), "--slave", Write("s.bin", {0x01, 0xA4, 0x5B, 0x02})});
    EXPECT_EQ(marker.code, 1);
    // The marker is at byte 1 of the slave image, which is offset 3 in the file, behind the part's
    // own 2-byte marker.
    EXPECT_NE(marker.err.find("the marker of part 2, which already ran, at 3"), std::string::npos) << marker.err;
    EXPECT_FALSE(fs::exists(PathOf("marker.fw")));
}

// Files the upgrade would carry wrong or never finish: "pack" names the rule and writes
// nothing; "info" of the same layout, packed by hand, names it too.
TEST_F(FwpackTest, PackRefusesWhatTheUpgradeWouldSendWrong) {
    Bytes dataInGap = Padded(70000);
    dataInGap[61696 + 7] = 0x00;
    const struct {
        const char* name;
        std::array<Bytes, 4> images;
        std::string packMessage, infoMessage;
    } cases[] = {
        {"main of 255 bytes", {{Padded(255), {}, {}, {}}}, "part 1 holds 255 data bytes, one block", "part 1 holds 255"},
        {"slave of one byte", {{{}, Bytes{0x01}, {}, {}}}, "part 2 holds 1 data bytes, one block", "part 2 holds 1"},
        {"main with data where the upgrade skips", {{dataInGap, {}, {}, {}}},
         "part 1 data byte 61703 is not the padding 0xFF, but bytes 61696..65535 of every 64 KiB lie in the blocks 241..255",
         "part 1 data byte 61703"},
        {"main ending in a skipped block", {{Padded(61696), {}, {}, {}}},
         "part 1's last block (241) is one of the blocks 241..255 of its 64 KiB", "part 1's last block (241)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"pack", "-o", PathOf("bad.fw")};
        const char* options[] = {"--main", "--slave", "--ir", "--panel"};
        for (std::size_t k = 0; k < c.images.size(); ++k)
            if (!c.images[k].empty())
                args.insert(args.end(), {options[k], Write(std::string(options[k] + 2) + ".bin", c.images[k])});
        const ToolRun pack = Fwpack(args);
        EXPECT_EQ(pack.code, 1);
        EXPECT_NE(pack.err.find("nothing written: " + c.packMessage), std::string::npos) << pack.err;
        EXPECT_FALSE(fs::exists(PathOf("bad.fw")));
        const ToolRun info = Fwpack({"info", Write("by-hand.fw", firmware::MergedImage({{c.images[0], c.images[1], c.images[2], c.images[3]}}))});
        EXPECT_NE(info.out.find(c.infoMessage), std::string::npos) << info.out;
    }
    // Slave then main, in the wrong order by hand: the slave part would carry the main image.
    // A slave image holding A5 5A reads the same, so "info" only notes it and "pack" writes it.
    Bytes plain = firmware::PlainLayout({{{}, Bytes(300, 0x22), {}, {}}});
    const Bytes main = firmware::PlainLayout({{Padded(300), {}, {}, {}}});
    plain.insert(plain.end(), main.begin(), main.end());
    firmware::UnscrambleImage(plain, plain.size());
    const ToolRun swapped = Fwpack({"info", Write("swapped.fw", plain)});
    EXPECT_EQ(swapped.code, 0) << swapped.out;
    EXPECT_NE(swapped.out.find("note: the main section's marker A5 5A at 302 lies behind the section at 0"),
              std::string::npos)
        << swapped.out;
    Bytes slaveWithMain(300, 0x22);
    slaveWithMain[100] = 0xA5, slaveWithMain[101] = 0x5A;
    EXPECT_EQ(Fwpack({"pack", "-o", PathOf("slave.fw"), "--slave", Write("slave.bin", slaveWithMain)}).code, 0);
    EXPECT_NE(Fwpack({"info", Write("short.fw", {0x01, 0x02})}).err.find("too short to hold a part"), std::string::npos);
}

// "info" counts the blocks that travel: the largest main image leaves out 15 in each of its
// three full 64 KiB.
TEST_F(FwpackTest, InfoCountsTheBlocksSent) {
    const std::string out = PathOf("full.fw");
    ASSERT_EQ(Fwpack({"pack", "-o", out, "--main", Write("full.bin", Padded(firmware::kImageCapacity - 2))}).code, 0);
    const ToolRun info = Fwpack({"info", out});
    EXPECT_EQ(info.code, 0) << info.out;
    EXPECT_NE(info.out.find("199998 bytes, 737 blocks sent (45 skipped at 64 KiB boundaries)"), std::string::npos)
        << info.out;
    EXPECT_EQ(info.out.find("never reach"), std::string::npos) << info.out;
}

TEST_F(FwpackTest, HelpExplainsBothCommands) {
    const ToolRun run = Fwpack({"--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("matrix-fwpack pack"), std::string::npos);
    EXPECT_NE(run.out.find("matrix-fwpack info"), std::string::npos);
    // The help must state the size limit, the same 200000 bytes that the over-the-limit case
    // exceeds by one.
    EXPECT_NE(run.out.find("200000"), std::string::npos);
}

}  // namespace
}  // namespace mc::test
