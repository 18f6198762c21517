/*
 * Writes timestamped text lines to a file or to stderr. Bytes and Event both end in Line, and both
 * do nothing until Open has succeeded, so callers may log without checking.
 */
#include "traffic_log.h"

#include <cerrno>
#include <cstring>

namespace mc::simprog {

TrafficLog::~TrafficLog() {
    if (owned_) std::fclose(file_);
}

bool TrafficLog::Open(const std::string& target, std::string& error) {
    if (target == "-") {
        // owned_ stays false here, which keeps the destructor from closing stderr.
        file_ = stderr;
        return true;
    }
    file_ = std::fopen(target.c_str(), "w");
    if (file_ == nullptr) {
        error = target + ": " + std::strerror(errno);
        return false;
    }
    owned_ = true;
    return true;
}

void TrafficLog::Bytes(std::int64_t nowUs, std::string_view link, std::string_view what,
                       std::span<const std::uint8_t> bytes) {
    if (file_ == nullptr) return;
    std::string text(what);
    text += ':';
    // Room for a space, two digits and the terminator: 10 becomes " 0A".
    char hex[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        text += hex;
    }
    Line(nowUs, link, text);
}

void TrafficLog::Event(std::int64_t nowUs, std::string_view link, std::string_view text) {
    if (file_ != nullptr) Line(nowUs, link, text);
}

void TrafficLog::Line(std::int64_t nowUs, std::string_view link, std::string_view text) {
    // 1234567 us prints as 1.234567, the seconds padded to six places. The views need not end in a
    // zero byte, so their lengths are passed as precisions.
    std::fprintf(file_, "%6lld.%06lld %-6.*s %.*s\n", static_cast<long long>(nowUs / 1000000),
                 static_cast<long long>(nowUs % 1000000), static_cast<int>(link.size()), link.data(),
                 static_cast<int>(text.size()), text.data());
    std::fflush(file_);
}

}  // namespace mc::simprog
