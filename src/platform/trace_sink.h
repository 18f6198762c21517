#pragma once
// Where the program tells a test what it does as it runs: bytes on the wire, boxes opened,
// changed and closed, WM_PAGE_BUSY posts, the file chooser's and message box's questions. A
// test hands its loop one (EventLoop::SetTrace); the program has none.

#include <cstdint>
#include <span>
#include <string>

namespace mc {

enum class TraceKind {
    ToDevice,      // bytes the program sent
    FromDevice,    // bytes the device sent
    NoticeOpened,  // text
    NoticeClosed,
    WaitOpened,    // text
    WaitText,      // text
    WaitClosed,
    ConfigOpened,
    ConfigText,    // text
    ConfigClosed,
    PageBusy,      // value = wParam
    FileChooserOpened,  // text = title, detail = filter
    FileChosen,         // text = path
    FileChooserCancelled,
    MessageBoxOpened,   // text
    MessageBoxClosed,
    Note,          // free text from a test or a fake
};

class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void Record(TraceKind kind, std::string text = {}, std::span<const std::uint8_t> bytes = {},
                        std::int64_t value = 0) = 0;
    virtual void RecordDetailed(TraceKind kind, std::string text, std::string detail) = 0;
};

}  // namespace mc
