#include "app/protocol_log.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/main_dlg.h"
#include "link/app_state.h"
#include "link/hex_log.h"
#include "platform/event_loop.h"
#include "platform/window.h"

namespace mc {

namespace {

// The bytes of a line of "%02X " texts; nothing for a line that is not one (the EDID page
// writes a file's description into its sent log too).
std::optional<std::vector<std::uint8_t>> LineBytes(const std::string& line) {
    std::vector<std::uint8_t> bytes;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        // One word that is not two hex digits rejects the whole line; "A5 5B" gives 165 and 91,
        // since A5 is 10 * 16 + 5.
        if (word.size() != 2 || HexDigit(word[0]) < 0 || HexDigit(word[1]) < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(HexDigit(word[0]) * 16 + HexDigit(word[1])));
    }
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

}  // namespace

void CProtocolLog::Watch(const Window& page, std::string name, int receivedLog, int sentLog) {
    // What the logs hold already went by before the watch began.
    auto start = [&page](int id) { return page.HasItem(id) ? page.ItemText(id).size() : 0; };
    // A log watched again starts over, its unfinished line lost; name is copied here because the
    // next line moves it.
    if (receivedLog != 0) logs_[{&page, receivedLog}] = LogState{name, false, start(receivedLog), {}};
    if (sentLog != 0) logs_[{&page, sentLog}] = LogState{std::move(name), true, start(sentLog), {}};
}

void CProtocolLog::WatchPages(const CMainDlg& main) {
    static constexpr const char* kPageNames[] = {"General", "EDID", "Matrix", "FW Upgrade"};
    for (int tab = kTabGeneral; tab <= kTabFirmware; ++tab) {
        Page& page = main.PageAt(TabIndex(tab));
        const ByteLogIds logs = page.ByteLogs();
        Watch(page, kPageNames[tab], logs.received, logs.sent);
        // The FW Upgrade page's logs hold the upgrade's own lines, not its frames.
        page.TapUnloggedFrames([this, name = std::string(kPageNames[tab])](bool sent, std::span<const std::uint8_t> bytes) {
            Add({loop_.NowMs(), sent, LinkText(), name, {bytes.begin(), bytes.end()}, {}});
        });
    }
}

void CProtocolLog::TextChanged(const Window& window, int controlId) {
    auto it = logs_.find({&window, controlId});
    if (it == logs_.end() || !window.HasItem(controlId)) return;
    LogState& log = it->second;
    const Control& control = window.Item(controlId);
    const std::string& text = control.text;
    // Positions count from the log's first character ever, whatever the size limit dropped.
    const std::size_t end = control.textDropped + text.size();
    // A shorter text: the log was cleared (and perhaps written again since).
    if (end < log.seen) {
        log.seen = 0;
        log.pending.clear();
    }
    // With 100 characters dropped, 50 kept and 120 seen, end is 150 and reading starts at 20,
    // adding 30 characters. The check above keeps seen at or below end, so the start cannot lie
    // beyond the text.
    log.pending += text.substr(log.seen > control.textDropped ? log.seen - control.textDropped : 0);
    log.seen = end;
    // Text after the last line end stays pending, so a line, or even its "\r\n", may arrive over
    // several changes.
    for (std::size_t end; (end = log.pending.find("\r\n")) != std::string::npos;) {
        const std::string line = log.pending.substr(0, end);
        log.pending.erase(0, end + 2);
        TakeLine(log, line);
    }
}

void CProtocolLog::TakeLine(const LogState& log, const std::string& line) {
    std::optional<std::vector<std::uint8_t>> bytes = LineBytes(line);
    if (!bytes) return;
    Add({loop_.NowMs(), log.sent, LinkText(), log.page, std::move(*bytes), {}});
}

void CProtocolLog::Note(std::string text) { Add({loop_.NowMs(), false, LinkText(), "", {}, std::move(text)}); }

void CProtocolLog::Add(ProtocolFrame frame) {
    frames_.push_back(std::move(frame));
    while (frames_.size() > kMaxFrames) frames_.pop_front();
    // Trimming takes the oldest, so back() is still the frame just added.
    if (listener_) listener_(frames_.back());
}

std::string CProtocolLog::LinkText() const {
    if (state_.TcpMode()) return "TCP " + state_.deviceIp;
    return "COM" + std::to_string(state_.comPort);
}

std::string CProtocolLog::FrameLine(const ProtocolFrame& frame) {
    char head[96];
    const char* direction = !frame.note.empty() ? "note" : frame.sent ? "sent" : "received";
    // The link column's 19 characters fit "TCP " and the longest dotted IPv4 address. The note is
    // appended outside the buffer, so its length is not limited by it.
    std::snprintf(head, sizeof head, "%9.3f s  %-8s  %-19s  %-9s ", static_cast<double>(frame.timeMs) / 1000.0,
                  direction, frame.link.c_str(), frame.page.c_str());
    std::string line = head + frame.note;
    for (std::uint8_t b : frame.bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
    return line;
}

std::string CProtocolLog::Text() const {
    std::string text;
    for (const ProtocolFrame& frame : frames_) text += FrameLine(frame) + "\n";
    return text;
}

bool CProtocolLog::SaveAsText(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Text();
    // A failed open or write leaves the stream in a failed state, so this one check after the
    // flush covers them all.
    return static_cast<bool>(out.flush());
}

}  // namespace mc
