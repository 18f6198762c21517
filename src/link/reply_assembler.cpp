#include "link/reply_assembler.h"

#include <utility>

#include "link/app_state.h"
#include "link/hex_log.h"

namespace mc {

ReplyAssembler::ReplyAssembler(Window& page, int rxLogId, const AppState& state, Decoder decoder)
    : page_(page), rxLogId_(rxLogId), state_(state), decoder_(std::move(decoder)) {}

void ReplyAssembler::OnSerialByte(WPARAM byte, LPARAM port) {
    if (state_.TcpMode()) return;
    if (port < 1 || port > 255) return;
    const auto b = static_cast<std::uint8_t>(byte & 0xFF);

    if (b == kStartByte1 || rxInFrame) {
        rxFrame[static_cast<std::size_t>(rxLength)] = b;
        rxInFrame = true;
        rxSum += static_cast<std::int8_t>(b);
        ++rxLength;
        ++rxLogCount;
    }
    char text[5];  // "%02X " and the line break after a frame's worth
    char* end = WriteHexByte(text, b);

    // The decoder runs before this byte's text reaches the log, as the page expects when
    // it reads its log from the decoder.
    if (rxLength == static_cast<int>(kFrameSize)) {
        CommandFrame frame;
        FrameFromBytes(rxFrame, frame);
        const std::int32_t sum = rxSum;
        rxFrame.fill(0);
        rxLength = 0;
        rxInFrame = false;
        rxSum = 0;
        if (HasFrameStart(frame) && decoder_) decoder_(frame, sum);
    }

    if (rxLogCount == static_cast<int>(kFrameSize)) {
        *end++ = '\r';
        *end++ = '\n';
        rxLogCount = 0;
    }
    AppendLogText(page_, rxLogId_, std::string_view(text, static_cast<std::size_t>(end - text)));
}

void ReplyAssembler::Restart() {
    rxFrame.fill(0);
    rxLength = 0;
    rxInFrame = false;
    rxSum = 0;
    if (rxLogCount > 0) AppendLogText(page_, rxLogId_, "\r\n");
    rxLogCount = 0;
}

}  // namespace mc
