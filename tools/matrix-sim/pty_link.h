#pragma once
// The serial side: a pseudo-terminal whose slave the program opens as its COM port. Both
// directions run through a LinePacer, so the device takes a command only once its bytes
// have crossed the line and its replies arrive at the line rate, each byte taking the frame
// the program set on the line.

#include <cstdint>
#include <string>

#include "device_host.h"
#include "line_pacer.h"
#include "poll_loop.h"
#include "traffic_log.h"

namespace mc::simprog {

class PtyLink {
public:
    PtyLink(PollLoop& loop, DeviceHost& host, TrafficLog& log, int bitsPerSecond)
        : loop_(loop), host_(host), log_(log), toDevice_(bitsPerSecond), toProgram_(bitsPerSecond) {}
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    // False with the reason in `error`.
    bool Open(std::string& error);
    // The device the program opens, e.g. /dev/pts/3.
    const std::string& SlavePath() const { return slavePath_; }

private:
    void Read();
    // Hands the bytes that have crossed the line to their side, then waits for the next.
    void Pump();
    void WakeAt(std::int64_t dueUs);
    // Bits a byte of the line settings the program made, start and stop bits included.
    int FrameBits() const;

    PollLoop& loop_;
    DeviceHost& host_;
    TrafficLog& log_;
    LinePacer toDevice_;
    LinePacer toProgram_;
    int master_ = -1;
    // Held open by us, so that the line stays up while no program has it open.
    int slave_ = -1;
    std::string slavePath_;
    std::int64_t wakeUs_ = -1;  // the earliest wake-up queued, -1 for none
};

}  // namespace mc::simprog
