#pragma once
// The exchange pattern of the device pages, as data: which timers a request uses and how
// long each waits, and which timer and verb animate the wait box. DevicePage runs them.

#include <string_view>

#include "link/command_frame.h"

namespace mc {

// A request that waits for its reply: sent, sent once more when the retry timer fires,
// abandoned when the give-up timer fires. A request sent only once has retry timer 0.
struct Exchange {
    int retryTimer;
    int giveUpTimer;
    int retryAfterMs;
    int giveUpAfterMs;
};

enum class ExchangeStep { Resent, GaveUp };

// The reply a step waits for: its group and command and, where the protocol numbers its
// replies, the body byte that carries the number (port, output, step) and its value.
struct AwaitedReply {
    CommandKey key;
    std::uint8_t FrameBody::*numberField = nullptr;
    std::uint8_t number = 0;
    bool Matches(const CommandFrame& frame) const {
        return KeyOf(frame) == key && (!numberField || BodyOf(frame).*numberField == number);
    }
};

// The wait box's text animation: a verb with one to three dots, a frame every 500 ms.
struct WaitAnimation {
    int timerId;
    std::string_view verb;
};

}  // namespace mc
