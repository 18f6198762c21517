#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mc {

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

FileRead ReadRegularFile(const std::string& path, std::uint64_t maxBytes) {
    FileRead result;
    // Opened without blocking, so a FIFO cannot hold the caller; its kind is then read off
    // the descriptor itself, which no rename in between can change.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return result;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return result;
    if (!S_ISREG(info.st_mode)) return {FileReadStatus::NotAFile, {}};
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return {FileReadStatus::TooLong, {}};
    // One byte more than the file shows a file that grew since fstat: it is not read half.
    std::vector<std::uint8_t> content(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(file.fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return result;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > static_cast<std::size_t>(info.st_size)) return result;
    content.resize(got);
    return {FileReadStatus::Read, std::move(content)};
}

}  // namespace mc
