// The serial settings text: whatever it says, the parse names only values a port can take,
// those values survive being written out and read again, and applying them sets exactly
// the line bits they name.

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "link/posix/termios_line.h"

namespace {

using mc::LineSettings;

bool TakeableBaud(int baud) {
    for (int rate : {110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400,
                     460800, 921600})
        if (baud == rate) return true;
    return false;
}

std::string Text(const LineSettings& s) {
    std::string text;
    if (s.baud) text += " baud=" + std::to_string(*s.baud);
    if (s.parity) text += std::string(" parity=") + *s.parity;
    if (s.dataBits) text += " data=" + std::to_string(*s.dataBits);
    if (s.stopBits) text += " stop=" + std::to_string(*s.stopBits);
    return text;
}

void CheckApplied(const LineSettings& s) {
    termios line{};
    mc::MakeRawLine(line);
    const termios before = line;
    mc::ApplyLineSettings(s, line);
    if (s.parity) {
        FUZZ_CHECK(((line.c_cflag & PARENB) != 0) == (*s.parity != 'N'));
        FUZZ_CHECK(((line.c_cflag & PARODD) != 0) == (*s.parity == 'O'));
    }
    if (s.dataBits) FUZZ_CHECK((line.c_cflag & CSIZE) == (*s.dataBits == 7 ? CS7 : CS8));
    if (s.stopBits) FUZZ_CHECK(((line.c_cflag & CSTOPB) != 0) == (*s.stopBits == 2));
    if (!s.baud) FUZZ_CHECK(cfgetospeed(&line) == cfgetospeed(&before));
    // Flow control and the raw input modes are not the settings' business.
    FUZZ_CHECK((line.c_cflag & CRTSCTS) == 0);
    FUZZ_CHECK(line.c_iflag == before.c_iflag && line.c_lflag == before.c_lflag);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<LineSettings> parsed = mc::ParseLineSettings(text);
    if (!parsed) return 0;
    const LineSettings& s = *parsed;
    FUZZ_CHECK(!s.baud || TakeableBaud(*s.baud));
    FUZZ_CHECK(!s.parity || *s.parity == 'N' || *s.parity == 'E' || *s.parity == 'O');
    FUZZ_CHECK(!s.dataBits || *s.dataBits == 7 || *s.dataBits == 8);
    FUZZ_CHECK(!s.stopBits || *s.stopBits == 1 || *s.stopBits == 2);
    FUZZ_CHECK(mc::ParseLineSettings(Text(s)) == parsed);
    CheckApplied(s);
    return 0;
}
