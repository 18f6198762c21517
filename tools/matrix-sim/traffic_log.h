#pragma once
// The --log file: one line per frame, raw transfer or link event, with the time since
// start, the link and the bytes in hex.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace mc::simprog {

class TrafficLog {
public:
    TrafficLog() = default;
    ~TrafficLog();
    TrafficLog(const TrafficLog&) = delete;
    TrafficLog& operator=(const TrafficLog&) = delete;

    // "-" is stderr. False with the reason in `error`.
    bool Open(const std::string& target, std::string& error);

    void Bytes(std::int64_t nowUs, std::string_view link, std::string_view what, std::span<const std::uint8_t> bytes);
    void Event(std::int64_t nowUs, std::string_view link, std::string_view text);

private:
    void Line(std::int64_t nowUs, std::string_view link, std::string_view text);

    std::FILE* file_ = nullptr;
    bool owned_ = false;
};

}  // namespace mc::simprog
