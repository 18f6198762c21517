#include "firmware/firmware_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "firmware/merged_image.h"

namespace mc::firmware {

namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

LoadResult FirmwareImage::Load(std::span<const std::uint8_t> fileBytes) {
    if (fileBytes.size() > kImageCapacity) return LoadResult::TooLong;
    if (fileBytes.size() < kShortestImage) return LoadResult::TooShort;
    bytes_.assign(fileBytes.begin(), fileBytes.end());
    UnscrambleImage(bytes_, bytes_.size());
    return LoadResult::Loaded;
}

LoadResult FirmwareImage::LoadFile(const std::string& path) {
    // Opened without blocking, so a FIFO cannot hold the window; its kind is then read off
    // the descriptor itself, which no rename in between can change.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) return LoadResult::Unreadable;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return LoadResult::Unreadable;
    if (!S_ISREG(info.st_mode)) return LoadResult::NotAFile;
    if (static_cast<std::uint64_t>(info.st_size) > kImageCapacity) return LoadResult::TooLong;
    // One byte more than the file shows a file that grew since fstat: it is not read half.
    std::vector<std::uint8_t> content(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(file.fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LoadResult::Unreadable;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > static_cast<std::size_t>(info.st_size)) return LoadResult::Unreadable;
    return Load(std::span<const std::uint8_t>(content.data(), got));
}

}  // namespace mc::firmware
