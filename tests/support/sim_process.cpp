#include "support/sim_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "support/child_exec.h"

namespace mc::test {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Forks and executes matrix-sim with stdout and stderr on pipes, or both in `outputFile`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& portMap, int& outFd, int& errFd,
            const std::string& outputFile = {}) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return -1;
    const int file = outputFile.empty() ? -1 : ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(file >= 0 ? file : out[1], STDOUT_FILENO);
        ::dup2(file >= 0 ? file : err[1], STDERR_FILENO);
        ExecProgram(MATRIX_SIM_PATH, args, portMap);
    }
    if (file >= 0) ::close(file);
    ::close(out[1]);
    ::close(err[1]);
    outFd = out[0];
    errFd = err[0];
    return pid;
}

// Appends what `fd` has until `done` holds, the pipe ends or the deadline passes.
template <typename Done>
void ReadUntil(int fd, std::string& text, Clock::time_point deadline, Done done) {
    char buffer[1024];
    while (!done()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, MsLeft(deadline)) != 1) return;
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// The exit code once `pid` has ended within the deadline; else kills it and returns -1.
int WaitExit(pid_t pid, Clock::time_point deadline) {
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (MsLeft(deadline) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 5);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "matrix-sim-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

SimExit RunSimToEnd(const std::vector<std::string>& args, const std::string& portMap, int timeoutMs) {
    SimExit result;
    int outFd = -1, errFd = -1;
    pid_t pid = Spawn(args, portMap, outFd, errFd);
    if (pid < 0) return result;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ReadUntil(errFd, result.err, deadline, [] { return false; });
    ReadUntil(outFd, result.out, deadline, [] { return false; });
    result.code = WaitExit(pid, deadline);
    ::close(outFd);
    ::close(errFd);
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
    int errFd = -1;
    pid_ = Spawn(args, portMap, outFd_, errFd, outputFile);
    if (pid_ < 0) return false;
    // Errors and the log share stderr; the tests that read it use RunSimToEnd or --log FILE.
    ::close(errFd);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    const auto ready = [&] { return out_.find("matrix-sim: ready\n") != std::string::npos; };
    if (outputFile.empty()) {
        ReadUntil(outFd_, out_, deadline, ready);
    } else {
        while (!(out_ = Output(), ready()) && MsLeft(deadline) > 0) {
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, 10);
        }
    }
    std::smatch match;
    if (std::regex_search(out_, match, std::regex("TCP on [0-9.]+:([0-9]+)")))
        tcpPort_ = static_cast<std::uint16_t>(std::stoi(match[1]));
    if (std::regex_search(out_, match, std::regex("COM[0-9]+ is (\\S+)"))) comDevice_ = match[1];
    return out_.find("matrix-sim: ready\n") != std::string::npos;
}

std::string SimProcess::Output() const {
    if (outputFile_.empty()) return out_;
    std::ifstream in(outputFile_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int SimProcess::Terminate() {
    if (pid_ < 0) return -1;
    ::kill(pid_, SIGTERM);
    int code = WaitExit(pid_, Clock::now() + std::chrono::seconds(3));
    pid_ = -1;
    ::close(outFd_);
    outFd_ = -1;
    return code;
}

Peer Peer::Tcp(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        fd = -1;
    }
    return Peer(fd);
}

Peer Peer::Serial(const std::string& device) {
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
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
