// The EDID page as a person uses it against matrix-sim over TCP: Set gives the inputs a
// built-in EDID, and an EDID file chosen in the file chooser (its path typed, Enter) is
// downloaded and kept by the simulator byte for byte.

#include <QFileDialog>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/program_under_test.h"
#include "edid/edid_ids.h"

namespace mc::test {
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

Bytes FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// True once a notice with `text` has been seen; the notice is modal, so it is looked for
// from a timer running inside its loop.
class NoticeWatch {
public:
    NoticeWatch(const DialogBoxes& boxes, const char* text) {
        QObject::connect(&timer_, &QTimer::timeout, [this, &boxes, text] { seen = seen || boxes.NoticeShows(text); });
        timer_.start(10);
    }
    bool seen = false;

private:
    QTimer timer_;
};

// Types `path` into the file chooser once it is open and presses Enter.
void AnswerChooser(const std::string& path, int passesLeft = 10000) {
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* chooser = qobject_cast<QFileDialog*>(w); chooser && chooser->isVisible() && chooser->isActiveWindow()) {
                QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(path));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                return;
            }
        if (passesLeft > 0) return AnswerChooser(path, passesLeft - 1);
        ADD_FAILURE() << "the chooser never opened";
    });
}

TEST(EdidViewEndToEnd, SetAndDownloadAChosenFile) {
    TempDir files;
    const std::filesystem::path saved = std::filesystem::path(files.Path()) / "saved";
    ProgramUnderTest p({"--save-edid", saved.string()});
    ASSERT_TRUE(p.Started()) << p.sim.Output();
    ASSERT_TRUE(p.ConnectOverTcp());
    p.ShowTab(kTabEdid);
    const auto widget = [&](int id) { return p.Widget(kTabEdid, id); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.edid.StatusLine(4).empty(); }, kWaitMs)) << "the refresh ran";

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

}  // namespace
}  // namespace mc::test
