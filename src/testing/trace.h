#pragma once
// A record of what a test run did, in virtual time: bytes on the wire, notices and wait
// texts opened, changed and closed, WM_PAGE_BUSY posts, and the file chooser's and message
// box's questions and answers. Tests assert on it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/trace_sink.h"

namespace mc {

class EventLoop;

struct TraceEvent {
    std::int64_t timeMs = 0;
    TraceKind kind = TraceKind::Note;
    std::string text;
    std::vector<std::uint8_t> bytes;
    std::int64_t value = 0;
    std::string detail;  // a second text, where the kind names one
};

class Trace final : public TraceSink {
public:
    explicit Trace(const EventLoop& loop) : loop_(loop) {}

    void Record(TraceKind kind, std::string text = {}, std::span<const std::uint8_t> bytes = {},
                std::int64_t value = 0) override;
    void RecordDetailed(TraceKind kind, std::string text, std::string detail) override;
    const std::vector<TraceEvent>& Events() const { return events_; }
    std::vector<TraceEvent> Of(TraceKind kind) const;
    void Clear() { events_.clear(); }
    // One line per event ("  3000 ms ToDevice A5 5B ..."), for failure messages.
    std::string Dump() const;

private:
    const EventLoop& loop_;
    std::vector<TraceEvent> events_;
};

const char* TraceKindName(TraceKind kind);

}  // namespace mc
