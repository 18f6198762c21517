// The EDID page as a person uses it against matrix-sim over either link: Set gives the inputs a
// built-in EDID, an EDID file chosen in the file chooser (its path typed, Enter) is
// downloaded and kept by the simulator byte for byte, and Copy gives an input the EDID of
// the display on an output, or refuses an output without one.

#include <filesystem>
#include <fstream>

#include "e2e/file_chooser.h"
#include "e2e/program_under_test.h"
#include "edid/edid_ids.h"
#include "support/file_text.h"

namespace mc::test::edid_view_end_to_end {
namespace {

using namespace mc::edid;
using Bytes = std::vector<std::uint8_t>;

// A valid EDID of a base block and one extension, each block summing to zero.
Bytes TwoBlockEdid() {
    Bytes e(256, 0x11);
    const std::uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::copy(std::begin(header), std::end(header), e.begin());
    e[126] = 1;
    for (std::size_t block : {0u, 128u}) {
        std::uint8_t sum = 0;
        for (std::size_t i = block; i < block + 127; ++i) sum = static_cast<std::uint8_t>(sum + e[i]);
        e[block + 127] = static_cast<std::uint8_t>(-sum);
    }
    return e;
}

// Connected, the EDID tab shown and its first status refresh done (the status lines are
// hidden, so the page holds their text and the view builds no widget for them).
bool OpenEdidTab(ProgramUnderTest& p) {
    if (!p.Connect()) return false;
    p.ShowTab(kTabEdid);
    return QTest::qWaitFor([&] { return !p.edid.ItemText(kFirstStatusLine + 3).empty(); }, kWaitMs);
}

class EdidViewEndToEnd : public ::testing::TestWithParam<Link> {};

TEST_P(EdidViewEndToEnd, SetAndDownloadAChosenFile) {
    TempDir files;
    const std::filesystem::path saved = std::filesystem::path(files.Path()) / "saved";
    ProgramUnderTest p({"--save-edid", saved.string()}, GetParam());
    ASSERT_TRUE(p.Started()) << p.sim.Output();
    ASSERT_TRUE(OpenEdidTab(p));
    const auto widget = [&](int id) { return p.Widget(kTabEdid, id); };

    {
        NoticeWatch done(p.boxes, "Set successfully!");
        p.Click(widget(kSetButton));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.seen && p.state.noticeShown == 0 && !p.edid.Busy(); }, kWaitMs));
    }

    const Bytes edid = TwoBlockEdid();
    const std::filesystem::path file = std::filesystem::path(files.Path()) / "display.BIN";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(edid.data()), std::streamsize(edid.size()));
    AnswerChooser(file.string());
    p.Click(widget(kOpenButton));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.edid.FilePath() == file.string(); }, kWaitMs));
    {
        NoticeWatch done(p.boxes, "Download successfully!");
        p.Click(widget(kDownloadButton));
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.seen && p.state.noticeShown == 0 && !p.edid.Busy(); }, kWaitMs));
    }
    p.sim.Terminate();
    EXPECT_EQ(FileBytes(saved / "edid-1.bin"), edid);
}

// Output C has no display. The refused copy comes first, so the copy after it also shows that
// the refusal left nothing open or busy.
TEST_P(EdidViewEndToEnd, CopyRefusesAnOutputWithoutDisplayAndTakesTheEdidOfOneWithADisplay) {
    struct Case {
        const char* output;
        int input;
        const char* notice;
        const char* statusAfter;  // null: as before
    };
    const Case cases[] = {
        {"HDMI OUT C", 2, "HDMI OUT C is not connected!", nullptr},
        {"HDMI OUT B", 3, "Copy successfully!", "Copy HDMI OUT B"},
    };
    ProgramUnderTest p({"--output-states", "1101"}, GetParam());
    ASSERT_TRUE(p.Started()) << p.sim.Output();
    ASSERT_TRUE(OpenEdidTab(p));
    const auto widget = [&](int id) { return p.Widget(kTabEdid, id); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        const auto status = [&] { return p.edid.ItemText(kFirstStatusLine + c.input - 1); };
        const std::string before = status();
        const std::string after = c.statusAfter ? c.statusAfter : before;
        ASSERT_NE(before, "Copy HDMI OUT B");
        ASSERT_TRUE(p.Choose(widget(kCopyOutputList), c.output));
        ASSERT_TRUE(p.Choose(widget(kCopyInputList), QString("IN%1").arg(c.input)));

        NoticeWatch notice(p.boxes, c.notice);
        p.Click(widget(kCopyButton));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return notice.seen && p.state.noticeShown == 0 && p.state.waitShown == 0 && !p.edid.Busy(); },
            kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return status() == after; }, kWaitMs)) << status();
        EXPECT_FALSE(p.view->WaitView() && p.view->WaitView()->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Links, EdidViewEndToEnd, ::testing::ValuesIn(kLinks), LinkParamName);

}  // namespace
}  // namespace mc::test::edid_view_end_to_end
