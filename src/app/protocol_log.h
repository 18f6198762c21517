#pragma once
// The frames of every page on one list, read off the hex text the pages already write into
// their byte logs: each completed line of "%02X " bytes is one frame, stamped with the time,
// its direction and the link in use. Only the newest kMaxFrames are kept. Whoever watches a
// page's controls (the view, the command-line program) hands each text change to TextChanged.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mc {

class CMainDlg;
class EventLoop;
class Window;
struct AppState;

struct ProtocolFrame {
    std::int64_t timeMs = 0;
    bool sent = false;  // false: received from the device
    std::string link;   // "COM1" or "TCP 192.168.0.80"
    std::string page;   // the page whose log it came from
    std::vector<std::uint8_t> bytes;
    std::string note;  // a link note in place of a frame: which device opened, why a link failed
};

class CProtocolLog {
public:
    static constexpr std::size_t kMaxFrames = 10000;

    CProtocolLog(const EventLoop& loop, const AppState& state) : loop_(loop), state_(state) {}

    // The byte logs of `page`, named `name` in the list.
    void Watch(const Window& page, std::string name, int receivedLog, int sentLog);
    // The byte logs of the main window's four pages, named after their tabs, and the frames
    // of a page that logs none.
    void WatchPages(const CMainDlg& main);
    // A control of a window changed its text; only watched logs count.
    void TextChanged(const Window& window, int controlId);

    const std::deque<ProtocolFrame>& Frames() const { return frames_; }
    void Clear() { frames_.clear(); }
    // A line of text among the frames (a link note); it counts as one of them.
    void Note(std::string text);
    // Told of each frame as it is added.
    void SetListener(std::function<void(const ProtocolFrame&)> listener) { listener_ = std::move(listener); }

    // "   12.345 s  sent      COM1              Matrix   A5 5B ..."
    static std::string FrameLine(const ProtocolFrame& frame);
    // Every kept frame, one line each, oldest first.
    std::string Text() const;
    bool SaveAsText(const std::string& path) const;

private:
    struct LogState {
        std::string page;
        bool sent = false;
        std::size_t seen = 0;  // characters of the log already read, dropped ones included
        std::string pending;   // text of the line not yet ended
    };

    void TakeLine(const LogState& log, const std::string& line);
    void Add(ProtocolFrame frame);
    std::string LinkText() const;

    const EventLoop& loop_;
    const AppState& state_;
    std::map<std::pair<const Window*, int>, LogState> logs_;
    std::deque<ProtocolFrame> frames_;
    std::function<void(const ProtocolFrame&)> listener_;
};

}  // namespace mc
