#include "pty_link.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "link/posix/termios_line.h"

namespace mc::simprog {

namespace {
constexpr std::string_view kLink = "serial";
constexpr int kRawFrameBits = 10;  // the line as Open leaves it: 8N1
}

PtyLink::~PtyLink() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

bool PtyLink::Open(std::string& error) {
    // Descriptors opened before a failure stay in the members for the destructor to close.
    auto fail = [&](const char* what) {
        error = std::string("pseudo-terminal: ") + what + ": " + std::strerror(errno);
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0) return fail("open");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return fail("unlock");
    const char* name = ::ptsname(master_);
    if (name == nullptr) return fail("name");
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave_ < 0) return fail(name);
    // Raw until the program sets its own line settings: no echo of the program's bytes
    // back to us, no line editing.
    termios settings{};
    if (::tcgetattr(slave_, &settings) != 0) return fail("settings");
    ::cfmakeraw(&settings);
    if (::tcsetattr(slave_, TCSANOW, &settings) != 0) return fail("settings");
    loop_.Watch(master_, [this] { Read(); });
    return true;
}

void PtyLink::Read() {
    std::uint8_t buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    toDevice_.Push(std::span(buffer, static_cast<std::size_t>(n)), loop_.NowUs(), FrameBits());
    Pump();
}

void PtyLink::Pump() {
    const std::int64_t now = loop_.NowUs();
    if (std::vector<std::uint8_t> in = toDevice_.TakeDue(now); !in.empty()) {
        for (sim::DeviceReply& reply : host_.Feed(now, kLink, in, false)) {
            // Even a reply without delay goes through the timer queue; it enters the line only
            // then, with the frame size in force at that moment.
            loop_.At(now + std::int64_t{reply.delayMs} * 1000, [this, bytes = std::move(reply.bytes)] {
                log_.Bytes(loop_.NowUs(), kLink, "tx frame", bytes);
                toProgram_.Push(bytes, loop_.NowUs(), FrameBits());
                Pump();
            });
        }
    }
    if (std::vector<std::uint8_t> out = toProgram_.TakeDue(now); !out.empty()) {
        // Nobody reading and the terminal's buffer full: the bytes are lost, as on a line.
        if (::write(master_, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            log_.Event(now, kLink, "program not reading: bytes lost");
    }
    for (const auto& next : {toDevice_.NextDueUs(), toProgram_.NextDueUs()})
        if (next) WakeAt(*next);
}

int PtyLink::FrameBits() const {
    termios settings{};
    // Asked anew for each push, as the program may change the settings of the shared terminal at
    // any time.
    if (::tcgetattr(slave_, &settings) != 0) return kRawFrameBits;
    return mc::FrameBits(settings);
}

void PtyLink::WakeAt(std::int64_t dueUs) {
    // A wake at 500 also covers a request for 800, since Pump then asks again; a request for 300
    // queues a second one.
    if (wakeUs_ >= 0 && wakeUs_ <= dueUs) return;
    wakeUs_ = dueUs;
    loop_.At(dueUs, [this, dueUs] {
        // A wake overtaken by an earlier one must not clear that one's mark.
        if (wakeUs_ == dueUs) wakeUs_ = -1;
        Pump();
    });
}

}  // namespace mc::simprog
