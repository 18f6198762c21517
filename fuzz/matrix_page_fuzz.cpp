// The Matrix page on either link: whatever the device's bytes bring, in whatever pieces,
// with well-formed replies of every row, clicks on every button and page changes. After a
// quiet spell (ended early once the page is settled) no box may be open, no modal loop
// stuck, and the page must not be busy: every exchange ends, however its replies went.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "link/app_state.h"
#include "matrix/matrix_page.h"
#include "matrix/output_table.h"
#include "device_page_rig.h"
#include "scripted_network.h"
#include "settled.h"

namespace {

using namespace mc;
using namespace mc::matrix;

constexpr std::int64_t kQuietMs = 60'000;

class MatrixPageRig : public fuzz::DevicePageRig<CMatrixPage> {
public:
    // The first script byte picks the link; the page is shown on it as the main window does.
    explicit MatrixPageRig(bool tcp) : DevicePageRig(tcp) {
        OpenPage();
        ShowAgain();
    }

    // The script, one op byte (taken modulo 8) at a time:
    //   0-2 n bytes   the next 1 + n % 32 bytes arrive from the device
    //   3 r a b       a well-formed reply: row r (query, switch, standby), bytes 4 and 6 a b
    //   4 c           a click on one of the 24 shown buttons
    //   5             the page is shown again (page change and resume-link)
    //   6-7 t         everything after happens 20 * (1 + t) ms later (within the span)
    void Run(fuzz::FuzzInput& input) {
        const std::int64_t start = loop.NowMs();
        std::int64_t at = start;
        while (!input.Empty()) {
            switch (input.Byte() % 8) {
                case 0:
                case 1:
                case 2: {
                    DeliverRunAt(at, input);
                    break;
                }
                case 3: {
                    DeliverAt(at, Reply(input));
                    break;
                }
                case 4: {
                    const int id = Button(input.Byte());
                    At(at, [this, id] {
                        if (!state.noticeShown && !state.waitShown) page->Click(id);
                    });
                    break;
                }
                case 5:
                    At(at, [this] {
                        if (!state.noticeShown && !state.waitShown) ShowAgain();
                    });
                    break;
                default:
                    at = fuzz::LaterInScript(at, start, input.Byte());
                    break;
            }
        }
        loop.RunFor(at - loop.NowMs());
        loop.RunUntil([this] { return !state.noticeShown && !state.waitShown && fuzz::NoTimerArmed(loop, *page); }, kQuietMs);
        FUZZ_CHECK(loop.StuckModals() == 0 && !state.noticeShown && !state.waitShown);
        FUZZ_CHECK(page->matrixBusy == 0);
    }

private:
    static CommandFrame Reply(fuzz::FuzzInput& input) {
        static constexpr CommandKey kRows[] = {command::kRoutingQuery, command::kSwitch, command::kStandbyReport};
        const CommandKey key = kRows[input.Byte() % std::size(kRows)];
        const std::uint8_t p1 = input.Byte();
        const std::uint8_t p3 = input.Byte();
        return BuildFrame(key, {.p1 = p1, .p3 = p3});
    }

    static int Button(std::uint8_t choice) {
        const OutputRow& out = kOutputs[static_cast<std::size_t>(choice % kShownPorts)];
        const int which = (choice / kShownPorts) % (kShownPorts + 2);
        if (which == kShownPorts) return out.previous;
        if (which == kShownPorts + 1) return out.next;
        return out.inputs[static_cast<std::size_t>(which)];
    }

};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    MatrixPageRig rig(input.Byte() % 2 == 1);
    rig.Run(input);
    return 0;
}
