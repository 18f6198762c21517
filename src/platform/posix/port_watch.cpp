#include "platform/port_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "platform/event_loop.h"
#include "platform/port_map.h"

namespace mc {
namespace {

namespace fs = std::filesystem;

// Names coming and going; a changed file's contents or rights do not make a port.
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A link to a link to ... stops being followed here, as the kernel's own limit does.
constexpr int kMaxLinks = 40;

// The folder that holds `path`, or the nearest folder above it that exists: a folder made
// later shows up there as a new name.
fs::path NearestFolder(fs::path path) {
    std::error_code ec;
    for (path = path.parent_path(); !path.empty(); path = path.parent_path()) {
        if (fs::is_directory(path, ec)) return path;
        if (path == path.root_path()) break;
    }
    return {};
}

// Every folder where a name decides whether some port is there: the folder of each port's
// path and of each link on the way to its device. /dev/serial/by-id/... adds its folders.
std::set<fs::path> PortFolders() {
    std::set<fs::path> folders;
    if (const std::string map = PortMapDirectory(); !map.empty()) folders.insert(NearestFolder(fs::path(map) / "COM1"));
    for (int n = kFirstComPort; n <= kLastComPort; ++n) {
        fs::path path = PortDevicePath(n);
        for (int hop = 0; hop < kMaxLinks && !path.empty(); ++hop) {
            folders.insert(NearestFolder(path));
            std::error_code ec;
            if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
            const fs::path target = fs::read_symlink(path, ec);
            if (ec) break;
            path = (path.parent_path() / target).lexically_normal();
        }
    }
    folders.erase(fs::path());
    return folders;
}

class InotifyPortWatch final : public PortWatch {
public:
    InotifyPortWatch(EventLoop& loop, int fd, PortsChanged changed)
        : loop_(loop), fd_(fd), changed_(std::move(changed)) {}
    ~InotifyPortWatch() override {
        if (watchId_ != 0) loop_.UnwatchHandle(watchId_);
        ::close(fd_);
    }
    InotifyPortWatch(const InotifyPortWatch&) = delete;
    InotifyPortWatch& operator=(const InotifyPortWatch&) = delete;

    bool Active() const override { return watchId_ != 0; }

    // Adds a watch for every folder now in use; a folder already watched keeps its watch.
    bool WatchFolders() {
        const std::set<fs::path> folders = PortFolders();
        if (folders.empty()) return false;
        for (const fs::path& folder : folders)
            if (::inotify_add_watch(fd_, folder.c_str(), kFolderEvents) < 0) return false;
        return true;
    }

    void Start() {
        watchId_ = loop_.WatchHandle(fd_, true, false, [this](int events) { OnReady(events); });
    }

private:
    void OnReady(int events) {
        if ((events & HandleError) != 0 || !Drain() || !WatchFolders()) {
            loop_.UnwatchHandle(watchId_);
            watchId_ = 0;
        }
        changed_();
    }

    // Reads every waiting event; which names they carry does not matter, since the listing
    // asks after every port again. False when the descriptor has failed.
    bool Drain() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0 || (n < 0 && errno == EINTR)) continue;
            return n < 0 && errno == EAGAIN;
        }
    }

    EventLoop& loop_;
    int fd_;
    PortsChanged changed_;
    int watchId_ = 0;
};

}  // namespace

std::unique_ptr<PortWatch> WatchSystemPorts(EventLoop& loop, PortsChanged changed) {
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return nullptr;
    auto watch = std::make_unique<InotifyPortWatch>(loop, fd, std::move(changed));
    if (!watch->WatchFolders()) return nullptr;
    watch->Start();
    return watch;
}

}  // namespace mc
