#pragma once
// matrix-sim as a child process of a test, and the test's ends of its links.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/command_frame.h"
#include "support/child_process.h"
#include "support/test_files.h"

namespace mc::test {

struct SimExit {
    int code = -1;  // -1: did not end in time
    std::string out;
    std::string err;
};

// Runs matrix-sim with `args` until it ends by itself (at most `timeoutMs`).
SimExit RunSimToEnd(const std::vector<std::string>& args, const std::string& portMap = "", int timeoutMs = 3000);

class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts it with `args` and MATRIX_PORT_MAP=`portMap` (ending the one started before, if
    // any), and waits (bounded) until it says it is ready. False, with its output in Output(),
    // when it does not get there.
    bool Start(const std::vector<std::string>& args, const std::string& portMap) { return StartToFile(args, portMap, {}); }
    // As Start, its output going to `outputFile` rather than a pipe: a run of thousands of
    // switches reports each, which would fill a pipe nobody reads and stall the simulator.
    bool StartToFile(const std::vector<std::string>& args, const std::string& portMap, const std::string& outputFile);
    // SIGTERM and wait (bounded); the exit code, -1 if it did not end.
    int Terminate();

    std::uint16_t TcpPort() const { return tcpPort_; }
    const std::string& ComDevice() const { return comDevice_; }
    // What it printed until it was ready; with StartToFile, all it has printed so far.
    std::string Output() const;

private:
    ChildProcess child_;
    int outFd_ = -1;
    std::string out_;
    std::string outputFile_;
    std::uint16_t tcpPort_ = 0;
    std::string comDevice_;
};

// One end of a link: a TCP connection or the program's side of the pseudo-terminal.
class Peer {
public:
    static Peer Tcp(std::uint16_t port, const std::string& host = "127.0.0.1");
    static Peer Serial(const std::string& device);
    Peer(Peer&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ~Peer();

    bool Open() const { return fd_ >= 0; }
    void Write(const std::vector<std::uint8_t>& bytes) const;
    void Write(const CommandFrame& frame) const { Write(std::vector<std::uint8_t>(frame.begin(), frame.end())); }
    // Up to `count` bytes, fewer when nothing more arrives within `timeoutMs` or the peer closes.
    std::vector<std::uint8_t> Read(std::size_t count, int timeoutMs = 1000) const;
    // One 13-byte frame, or nothing.
    std::optional<CommandFrame> ReadFrame(int timeoutMs = 1000) const;
    // The other side closed the link within `timeoutMs`.
    bool ClosedWithin(int timeoutMs) const;

private:
    explicit Peer(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace mc::test
