#pragma once
// How a command driven on the pages ended: a value the program gives, with the notice the
// page showed as a field of its own, so that no caller reads the outcome from the words.

#include <string>
#include <string_view>

namespace mc::driver {

enum class OutcomeKind {
    Done,      // the page did what was asked
    Refused,   // the page or the device refused it: its notice says why
    TimedOut,  // the device did not answer in time (the page's "Time out!" or the driver's bound)
    NoLink,    // the link could not be made
    LinkLost,  // the link went while the command ran
    Standby,   // the device is in standby
    Stopped,   // a stop request ended the command
};

struct Outcome {
    OutcomeKind kind = OutcomeKind::Done;
    std::string notice;  // the page's notice, when one ended the command
    std::string detail;  // the driver's words: why the link failed, or the step waited for

    bool Ok() const { return kind == OutcomeKind::Done; }
    // For people: "Time out! (the switch of input 2 to output C)", or the detail alone.
    std::string Text() const;
};

// "done", "refused", "timed-out", ...: the kind as scripts read it.
std::string_view KindName(OutcomeKind kind);

}  // namespace mc::driver
