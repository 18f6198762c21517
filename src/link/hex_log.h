#pragma once
// The byte logs of a page: two multi-line edit controls showing bytes as "%02X " with a
// line break after each 13 bytes, and the hex digit such text is read back by. A log whose
// control is missing from the window's template is skipped, so a page without logs can still
// send and receive.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mc {

class Window;

// The value of a hex digit of either case; -1 for any other character.
int HexDigit(char c);
// "%02X " of one byte.
std::string HexByteText(std::uint8_t b);
// The same three characters written at `out`, without a string; returns their end.
char* WriteHexByte(char* out, std::uint8_t b);
// "%02X " of each byte, appended to `text`.
void AppendHexBytes(std::string& text, std::span<const std::uint8_t> bytes);

// Appends text to the edit control `editId` of `window` if that control exists.
void AppendLogText(Window& window, int editId, std::string_view text);

// The sent log, with its own byte counter: after every 13th byte written, "\r\n".
class SentLog {
public:
    static constexpr int kBytesALine = 13;  // a frame's length
    SentLog(Window& window, int editId) : window_(window), editId_(editId) {}

    void Write(std::span<const std::uint8_t> bytes);
    int Count() const { return count_; }

private:
    Window& window_;
    int editId_;
    int count_ = 0;
};

}  // namespace mc
