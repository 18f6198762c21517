#include "support/sim_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "support/file_text.h"

namespace mc::test {
namespace {

// Starts matrix-sim with stdout and stderr on `out` and `err`, or both in `outputFile`.
bool Spawn(ChildProcess& child, const std::vector<std::string>& args, const std::string& portMap, Pipe& out, Pipe& err,
           const std::string& outputFile = {}) {
    if (!out.Open() || !err.Open()) return false;
    ChildStreams streams{.out = out.TakeWriteEnd(), .err = err.TakeWriteEnd()};
    if (!outputFile.empty()) {
        // Truncating drops the text of an earlier run, whose ready line would otherwise count for
        // this one.
        const int file = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file >= 0) {
            ::close(streams.out);
            ::close(streams.err);
            // One descriptor for both streams means one file offset, so stdout and stderr follow
            // each other; two separate opens would overwrite each other's text.
            streams = {.out = file, .err = file};
        }
    }
    return child.Start(MATRIX_SIM_PATH, args, streams, PortMapEnvironment(portMap));
}

}  // namespace

SimExit RunSimToEnd(const std::vector<std::string>& args, const std::string& portMap, int timeoutMs) {
    SimExit result;
    ChildProcess sim;
    Pipe out, err;
    if (!Spawn(sim, args, portMap, out, err)) return result;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Both pipes are drained before the wait, as a simulator blocked on a full pipe could not end.
    ReadBothToEnd(out.ReadEnd(), result.out, err.ReadEnd(), result.err, deadline);
    result.code = sim.Wait(MsLeft(deadline));
    return result;
}

SimProcess::~SimProcess() { Terminate(); }

bool SimProcess::StartToFile(const std::vector<std::string>& args, const std::string& portMap,
                             const std::string& outputFile) {
    // A second start is a new simulator: nothing of the first one's output may answer for it.
    Terminate();
    out_.clear();
    outputFile_ = outputFile;
    tcpPort_ = 0;
    comDevice_.clear();
    // Errors and the log share stderr; the tests that read it use RunSimToEnd or --log FILE.
    Pipe out, err;
    if (!Spawn(child_, args, portMap, out, err, outputFile)) return false;
    outFd_ = out.TakeReadEnd();
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    const auto ready = [&] { return out_.find("matrix-sim: ready\n") != std::string::npos; };
    // A pipe is read as text arrives; a file has no such signal, so it is read anew about every 10
    // ms, the poll without descriptors being just a sleep.
    if (outputFile.empty()) {
        ReadUntil(outFd_, out_, deadline, ready);
    } else {
        while (!(out_ = Output(), ready()) && MsLeft(deadline) > 0) ::poll(nullptr, 0, 10);
    }
    std::smatch match;
    if (std::regex_search(out_, match, std::regex("TCP on [0-9.]+:([0-9]+)")))
        tcpPort_ = static_cast<std::uint16_t>(std::stoi(match[1]));
    if (std::regex_search(out_, match, std::regex("COM[0-9]+ is (\\S+)"))) comDevice_ = match[1];
    return out_.find("matrix-sim: ready\n") != std::string::npos;
}

// With a file this reads its present content, including what came after the start; otherwise it
// returns the text gathered in out_.
std::string SimProcess::Output() const { return outputFile_.empty() ? out_ : FileText(outputFile_); }

int SimProcess::Terminate() {
    // Stopped before the read end closes: a simulator still writing to a closed pipe could die of
    // SIGPIPE and change the exit code.
    const int code = child_.Stop();
    if (outFd_ >= 0) ::close(outFd_);
    outFd_ = -1;
    return code;
}

Peer Peer::Tcp(std::uint16_t port, const std::string& host) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        fd = -1;
    }
    return Peer(fd);
}

Peer Peer::Serial(const std::string& device) {
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        // Raw mode keeps the terminal layer from echoing, translating or holding back bytes until
        // a line end, which would spoil binary frames.
        termios settings{};
        ::tcgetattr(fd, &settings);
        ::cfmakeraw(&settings);
        ::cfsetspeed(&settings, B19200);
        ::tcsetattr(fd, TCSANOW, &settings);
    }
    return Peer(fd);
}

Peer::~Peer() {
    if (fd_ >= 0) ::close(fd_);
}

void Peer::Write(const std::vector<std::uint8_t>& bytes) const {
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Gathers bytes that come in pieces: for a count of 13 with 5 already in, the next read asks for
// at most 8, leaving a following frame unread. The result is shorter on timeout, close or error.
std::vector<std::uint8_t> Peer::Read(std::size_t count, int timeoutMs) const {
    std::vector<std::uint8_t> bytes;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, MsLeft(deadline)) != 1) break;
        std::uint8_t buffer[512];
        ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

std::optional<CommandFrame> Peer::ReadFrame(int timeoutMs) const {
    std::vector<std::uint8_t> bytes = Read(kFrameSize, timeoutMs);
    CommandFrame frame{};
    if (!FrameFromBytes(bytes, frame)) return std::nullopt;
    return frame;
}

// Poll wakes for data as well as for a close, so pending bytes are read and dropped one by one
// until a read returns 0 or an error. Those bytes are gone for a later Read.
bool Peer::ClosedWithin(int timeoutMs) const {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, MsLeft(deadline)) != 1) return false;
        std::uint8_t byte;
        ssize_t n = ::read(fd_, &byte, 1);
        if (n <= 0) return true;
    }
}

}  // namespace mc::test
