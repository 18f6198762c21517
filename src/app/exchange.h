#pragma once
// The exchange pattern of the device pages, as data: which timers a request uses and how
// long each waits, and which timer and verb animate the wait box. DevicePage runs them.

#include <string_view>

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

// The wait box's text animation: a verb with one to three dots, a frame every 500 ms.
struct WaitAnimation {
    int timerId;
    std::string_view verb;
};

}  // namespace mc
