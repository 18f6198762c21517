/*
 * Keeps the events of a run in the order they were recorded, each stamped with the loop's time at
 * the call. Record and RecordDetailed append to one list, which Of filters and Dump turns into
 * text.
 */
#include "testing/trace.h"

#include <cstdio>

#include "platform/event_loop.h"

namespace mc {

const char* TraceKindName(TraceKind kind) {
    // With no default case, a compiler that checks enum switches can point out a kind added
    // without a name; such a kind prints as "?".
    switch (kind) {
        case TraceKind::ToDevice: return "ToDevice";
        case TraceKind::FromDevice: return "FromDevice";
        case TraceKind::NoticeOpened: return "NoticeOpened";
        case TraceKind::NoticeClosed: return "NoticeClosed";
        case TraceKind::WaitOpened: return "WaitOpened";
        case TraceKind::WaitText: return "WaitText";
        case TraceKind::WaitClosed: return "WaitClosed";
        case TraceKind::ConfigOpened: return "ConfigOpened";
        case TraceKind::ConfigText: return "ConfigText";
        case TraceKind::ConfigClosed: return "ConfigClosed";
        case TraceKind::PageBusy: return "PageBusy";
        case TraceKind::FileChooserOpened: return "FileChooserOpened";
        case TraceKind::FileChosen: return "FileChosen";
        case TraceKind::FileChooserCancelled: return "FileChooserCancelled";
        case TraceKind::MessageBoxOpened: return "MessageBoxOpened";
        case TraceKind::MessageBoxClosed: return "MessageBoxClosed";
        case TraceKind::Note: return "Note";
    }
    return "?";
}

void Trace::Record(TraceKind kind, std::string text, std::span<const std::uint8_t> bytes, std::int64_t value) {
    // The bytes are copied, so the caller may reuse its buffer. The initialiser goes by position
    // and must follow the order of TraceEvent's fields, here and in RecordDetailed.
    events_.push_back(TraceEvent{loop_.NowMs(), kind, std::move(text), {bytes.begin(), bytes.end()}, value, {}});
}

void Trace::RecordDetailed(TraceKind kind, std::string text, std::string detail) {
    events_.push_back(TraceEvent{loop_.NowMs(), kind, std::move(text), {}, 0, std::move(detail)});
}

// Returns copies, which stay valid after Clear or further recording, unlike references into
// Events().
std::vector<TraceEvent> Trace::Of(TraceKind kind) const {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : events_)
        if (e.kind == kind) out.push_back(e);
    return out;
}

std::string Trace::Dump() const {
    std::string out;
    // Holds the time and kind, or one byte in hex; texts are appended directly, so their length
    // does not matter here.
    char buf[64];
    for (const TraceEvent& e : events_) {
        // The name is padded to 12 characters but not cut, so a longer one such as
        // MessageBoxOpened pushes the rest of its line to the right.
        std::snprintf(buf, sizeof buf, "%8lld ms %-12s", static_cast<long long>(e.timeMs), TraceKindName(e.kind));
        out += buf;
        for (std::uint8_t b : e.bytes) {
            std::snprintf(buf, sizeof buf, " %02X", b);
            out += buf;
        }
        if (!e.text.empty()) out += " \"" + e.text + "\"";
        if (!e.detail.empty()) out += " \"" + e.detail + "\"";
        // The value is printed for this kind alone; a value recorded with another kind does not
        // show up in the dump.
        if (e.kind == TraceKind::PageBusy) out += " " + std::to_string(e.value);
        out += '\n';
    }
    return out;
}

}  // namespace mc
