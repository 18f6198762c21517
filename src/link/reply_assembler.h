#pragma once
// Assembly of reply frames from the bytes a page's serial channel delivers one at a time
// (WM_SERIAL_RXCHAR). A frame can only begin with an A5 that arrives outside a frame; once
// begun, exactly 13 bytes are taken whatever their values, and a block that does not begin
// A5 5B is dropped whole. No timer discards a partial frame. Every byte, stored or not, is
// written to the page's received log. One assembler per page; it lives as long as its page.

#include <array>
#include <cstdint>
#include <functional>

#include "link/command_frame.h"
#include "platform/types.h"

namespace mc {

class Window;
struct AppState;

class ReplyAssembler {
public:
    // Called with each complete frame that begins A5 5B and the signed sum of its bytes
    // (each byte taken as -128..127); checking the checksum is the decoder's business.
    using Decoder = std::function<void(const CommandFrame& frame, std::int32_t rxSum)>;

    ReplyAssembler(Window& page, int rxLogId, const AppState& state, Decoder decoder);

    // The page's WM_SERIAL_RXCHAR handler: wParam the byte, lParam the port number.
    void OnSerialByte(WPARAM byte, LPARAM port);
    // The port was opened anew with its queues purged: the rest of a frame begun before
    // never comes, so that frame is dropped (its log line ended) and the next byte starts over.
    void Restart();

    // Assembly state, readable for tests.
    int RxLength() const { return rxLength; }
    bool RxInFrame() const { return rxInFrame; }
    std::int32_t RxSum() const { return rxSum; }
    int RxLogCount() const { return rxLogCount; }

private:
    Window& page_;
    int rxLogId_;
    const AppState& state_;
    Decoder decoder_;

    std::array<std::uint8_t, 16> rxFrame{};  // only the first 13 are used
    int rxLength = 0;
    bool rxInFrame = false;
    std::int32_t rxSum = 0;
    int rxLogCount = 0;  // stored bytes on the current line of the received log
};

}  // namespace mc
