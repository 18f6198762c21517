// The EDID page on either link: whatever the device's bytes bring, in whatever pieces, with
// well-formed replies of every row the page knows, list choices, Set, Copy and Download,
// EDID files of any content taken through Open, and page changes. Each file taken must
// change the loaded EDID exactly as the file rules say. After a quiet spell (ended early
// once the page is settled) no box may be open, no modal loop stuck, and a page still busy
// must have a timer running that ends its operation.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "edid/edid_file.h"
#include "edid/edid_ids.h"
#include "edid/edid_page.h"
#include "edid/edid_steps.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "link/app_state.h"
#include "link/command_set.h"
#include "testing/scripted_dialogs.h"
#include "device_page_rig.h"
#include "scripted_network.h"
#include "settled.h"

namespace {

using namespace mc;
using namespace mc::edid;

constexpr std::int64_t kQuietMs = 60'000;

// One file for every input of this process, what Open is answered with; removed at exit.
const std::string& FilePath() {
    struct TempFile {
        std::string path =
            (std::filesystem::temp_directory_path() / ("edid-page-fuzz-" + std::to_string(::getpid()) + ".bin")).string();
        ~TempFile() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const TempFile file;
    return file.path;
}

class EdidPageRig : public fuzz::DevicePageRig<CEdidPage> {
public:
    explicit EdidPageRig(bool tcp) : DevicePageRig(tcp) {
        ctx.systemDialogs = &dialogs;
        OpenPage();
        ShowAgain();
    }

    // The script, one op byte (taken modulo 8) at a time:
    //   0-1 n bytes   the next 1 + n % 32 bytes arrive from the device
    //   2 r a b c d   a well-formed reply: row r of the page's replies, bytes 4, 5, 6, 7
    //   3 c           a click on Set, Copy or Download
    //   4 l i         list l gets entry i chosen
    //   5 k bytes     Open, answered with a file (see TakeFile)
    //   6             the page is shown again (page change and resume-link)
    //   7 t           everything after happens 20 * (1 + t) ms later (within the span)
    void Run(fuzz::FuzzInput& input) {
        const std::int64_t start = loop.NowMs();
        std::int64_t at = start;
        while (!input.Empty()) {
            switch (input.Byte() % 8) {
                case 0:
                case 1: {
                    DeliverRunAt(at, input);
                    break;
                }
                case 2: {
                    DeliverAt(at, Reply(input));
                    break;
                }
                case 3: {
                    static constexpr int kButtons[] = {kSetButton, kCopyButton, kDownloadButton};
                    const int id = kButtons[input.Byte() % std::size(kButtons)];
                    AtOperatorReach(at, [this, id] { page->Click(id); });
                    break;
                }
                case 4: {
                    static constexpr int kLists[] = {kModeList, kSetInputList, kCopyOutputList, kCopyInputList,
                                                     kDownloadInputList};
                    const int id = kLists[input.Byte() % std::size(kLists)];
                    const int index = input.Byte() % 17;  // past the end of every list too
                    AtOperatorReach(at, [this, id, index] { page->SelectItem(id, index); });
                    break;
                }
                case 5: {
                    const std::vector<std::uint8_t> content = FileContent(input);
                    AtOperatorReach(at, [this, content] { TakeFile(content); });
                    break;
                }
                case 6:
                    AtOperatorReach(at, [this] { ShowAgain(); });
                    break;
                default:
                    at = fuzz::LaterInScript(at, start, input.Byte());
                    break;
            }
        }
        loop.RunFor(at - loop.NowMs());
        loop.RunUntil([this] { return !state.noticeShown && !state.waitShown && fuzz::NoTimerArmed(loop, *page); }, kQuietMs);
        FUZZ_CHECK(loop.StuckModals() == 0 && !state.noticeShown && !state.waitShown);
        FUZZ_CHECK(!page->Busy() || AnyStepTimerArmed());
    }

private:
    // The page shown again; `resumed_` tells when its resume-link has run.
    void ShowAgain() {
        DevicePageRig::ShowAgain();
        resumed_ = false;
        At(loop.NowMs() + 150, [this] { resumed_ = true; });
    }

    // The operator cannot reach the page while a box is open, nor act in the 150 ms between
    // the page shown and its resume-link; an operation started in those 150 ms is a case of
    // the page tests.
    void AtOperatorReach(std::int64_t atMs, std::function<void()> action) {
        At(atMs, [this, action = std::move(action)] {
            if (resumed_ && !state.noticeShown && !state.waitShown) action();
        });
    }

    // The file is read from disk as the page reads any file; the loaded EDID must end up as
    // the file rules decide, whatever the page did with it.
    void TakeFile(const std::vector<std::uint8_t>& content) {
        std::ofstream(FilePath(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
        const EdidImage before = page->Image();
        const FileCheck check = CheckEdidFile(content, before);
        dialogs.AnswerWithFile(FilePath());
        page->Click(kOpenButton);
        if (check.verdict == FileVerdict::Accepted) {
            FUZZ_CHECK(page->Image() == check.candidate && page->FilePath() == FilePath());
        } else {
            FUZZ_CHECK(page->Image() == before);
        }
    }

    // k picks the length (128, 256 or k itself) and whether the header and block sums are
    // made right, so that mutated scripts reach the accepted files too.
    static std::vector<std::uint8_t> FileContent(fuzz::FuzzInput& input) {
        const std::uint8_t k = input.Byte();
        const std::size_t length = k % 4 == 0 ? kBlockSize : k % 4 == 1 ? kImageSize : k;
        const std::span<const std::uint8_t> taken = input.Bytes(length);
        std::vector<std::uint8_t> content(taken.begin(), taken.end());
        content.resize(length);
        if (k & 0x10) Seal(content);
        return content;
    }

    static void Seal(std::vector<std::uint8_t>& content) {
        static constexpr std::uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        if (content.size() < 8) return;
        std::copy(std::begin(kHeader), std::end(kHeader), content.begin());
        for (std::size_t block = 0; block + kBlockSize <= content.size(); block += kBlockSize) {
            const auto first = content.begin() + static_cast<std::ptrdiff_t>(block);
            const std::uint8_t sum = std::accumulate(first, first + kBlockSize - 1, std::uint8_t{0});
            content[block + kBlockSize - 1] = static_cast<std::uint8_t>(-sum);
        }
    }

    static CommandFrame Reply(fuzz::FuzzInput& input) {
        using namespace command;
        static constexpr CommandKey kRows[] = {
            kEdidPrepare,    kOutputConnection, kEdidSetModeOne,  kEdidDefaultOne,   kEdidSetModeAll,
            kEdidDefaultAll, kEdidCopyAll,      kEdidCopyOne,     kEdidDownloadOne,  kEdidDownloadAll,
            kStandbyReport,  kEdidStatus,       kEdidSettingCheck,
        };
        const CommandKey key = kRows[input.Byte() % std::size(kRows)];
        const std::uint8_t p1 = input.Byte();
        const std::uint8_t p2 = input.Byte();
        const std::uint8_t p3 = input.Byte();
        const std::uint8_t p4 = input.Byte();
        return BuildFrame(key, {.p1 = p1, .p2 = p2, .p3 = p3, .p4 = p4});
    }

    bool AnyStepTimerArmed() const {
        for (const StepRow& row : kSteps) {
            const Exchange& e = row.exchange;
            if ((e.retryTimer != 0 && page->TimerArmed(e.retryTimer)) || page->TimerArmed(e.giveUpTimer)) return true;
        }
        return page->TimerArmed(kPacketSendTimer);
    }

    ScriptedDialogs dialogs{loop};
    bool resumed_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    EdidPageRig rig(input.Byte() % 2 == 1);
    rig.Run(input);
    return 0;
}
