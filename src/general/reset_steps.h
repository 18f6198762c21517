#pragma once
// The factory reset: one command per step, each acknowledged before the next is sent.
// Routing steps 5-8 only run when a device acknowledges a routing of outputs 5-8.

#include <array>
#include <cstdint>

namespace mc::general {

struct ResetStep {
    std::uint8_t command[5];  // bytes 2..6
    std::uint8_t ack[3];      // bytes 2, 3, 4 of the acknowledgement...
    std::uint8_t ackState;    // ...and byte 6
    int retryTimer;           // give-up timer is retryTimer + 1
    int next;                 // next step, 0 for the end
    int GiveUpTimer() const { return retryTimer + 1; }
};

// Index 0 is step 1.
inline constexpr std::array<ResetStep, 11> kResetSteps = {{
    {{0x02, 0x03, 0x01, 0x00, 0x01}, {0x02, 0x03, 0x00}, 0x01, 101, 2},
    {{0x02, 0x03, 0x02, 0x00, 0x02}, {0x02, 0x03, 0x00}, 0x02, 103, 3},
    {{0x02, 0x03, 0x03, 0x00, 0x03}, {0x02, 0x03, 0x00}, 0x03, 105, 4},
    {{0x02, 0x03, 0x04, 0x00, 0x04}, {0x02, 0x03, 0x00}, 0x04, 107, 9},
    {{0x02, 0x03, 0x05, 0x00, 0x05}, {0x02, 0x03, 0x00}, 0x05, 109, 6},
    {{0x02, 0x03, 0x06, 0x00, 0x06}, {0x02, 0x03, 0x00}, 0x06, 111, 7},
    {{0x02, 0x03, 0x07, 0x00, 0x07}, {0x02, 0x03, 0x00}, 0x07, 113, 8},
    {{0x02, 0x03, 0x08, 0x00, 0x08}, {0x02, 0x03, 0x00}, 0x08, 115, 9},
    {{0x03, 0x08, 0xF0, 0x00, 0x00}, {0x03, 0x08, 0x00}, 0x00, 117, 10},
    {{0x03, 0x01, 0x04, 0xF0, 0x00}, {0x03, 0x01, 0x00}, 0x00, 119, 11},
    {{0x06, 0x01, 0x0F, 0x00, 0x00}, {0x06, 0x01, 0x00}, 0x00, 121, 0},
}};

inline constexpr int kLastResetStep = 11;

inline const ResetStep& StepNumber(int step) { return kResetSteps[step - 1]; }

// The step whose retry or give-up timer this is (1-11), or 0.
inline int StepOfTimer(int timerId) {
    if (timerId < 101 || timerId > 122) return 0;
    return (timerId - 101) / 2 + 1;
}

// The step that these reply bytes acknowledge (1-11), or 0.
inline int StepAcknowledged(const std::uint8_t* frame) {
    for (int i = 0; i < static_cast<int>(kResetSteps.size()); ++i) {
        const ResetStep& s = kResetSteps[i];
        if (frame[2] == s.ack[0] && frame[3] == s.ack[1] && frame[4] == s.ack[2] && frame[6] == s.ackState)
            return i + 1;
    }
    return 0;
}

}  // namespace mc::general
