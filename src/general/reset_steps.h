#pragma once
// The factory reset: one command per step, each acknowledged before the next is sent.
// Routing steps 5-8 only run when a device acknowledges a routing of outputs 5-8.

#include <array>
#include <cstdint>

#include "app/exchange.h"
#include "link/command_frame.h"

namespace mc::general {

inline constexpr int kStepTimeoutMs = 5000;

struct ResetStep {
    CommandKey key;
    std::uint8_t p1, p2, p3;  // bytes 4..6
    std::uint8_t ackState;    // byte 6 of the acknowledgement, whose byte 4 is 0 (done)
    int retryTimer;           // give-up timer is retryTimer + 1
    int next;                 // next step, 0 for the end
    CommandFrame Frame() const { return BuildFrame(key, {.p1 = p1, .p2 = p2, .p3 = p3}); }
    Exchange StepExchange() const { return {retryTimer, retryTimer + 1, kStepTimeoutMs, kStepTimeoutMs}; }
    // The step's acknowledgement: its command with byte 6 the step's own.
    AwaitedReply Awaited() const { return {key, &FrameBody::p3, ackState}; }
};

// Index 0 is step 1: outputs 1-8 back to inputs 1-8, every input's EDID to the default,
// the key beep on.
inline constexpr std::array<ResetStep, 11> kResetSteps = {{
    {command::kSwitch, 0x01, 0x00, 0x01, 0x01, 101, 2},
    {command::kSwitch, 0x02, 0x00, 0x02, 0x02, 103, 3},
    {command::kSwitch, 0x03, 0x00, 0x03, 0x03, 105, 4},
    {command::kSwitch, 0x04, 0x00, 0x04, 0x04, 107, 9},
    {command::kSwitch, 0x05, 0x00, 0x05, 0x05, 109, 6},
    {command::kSwitch, 0x06, 0x00, 0x06, 0x06, 111, 7},
    {command::kSwitch, 0x07, 0x00, 0x07, 0x07, 113, 8},
    {command::kSwitch, 0x08, 0x00, 0x08, 0x08, 115, 9},
    {command::kEdidPrepare, 0xF0, 0x00, 0x00, 0x00, 117, 10},
    {command::kEdidSetModeAll, 0x04, 0xF0, 0x00, 0x00, 119, 11},
    {command::kSetBeep, 0x0F, 0x00, 0x00, 0x00, 121, 0},
}};

inline const ResetStep& StepNumber(int step) { return kResetSteps[step - 1]; }

// The step whose retry or give-up timer this is (1-11), or 0.
inline int StepOfTimer(int timerId) {
    if (timerId < 101 || timerId > 122) return 0;
    return (timerId - 101) / 2 + 1;
}

// The step that this reply acknowledges (1-11), or 0.
inline int StepAcknowledged(const CommandFrame& frame) {
    for (int i = 0; i < static_cast<int>(kResetSteps.size()); ++i) {
        const ResetStep& s = kResetSteps[i];
        if (KeyOf(frame) == s.key && BodyOf(frame).p1 == 0 && BodyOf(frame).p3 == s.ackState) return i + 1;
    }
    return 0;
}

}  // namespace mc::general
