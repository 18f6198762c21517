#pragma once
// Pieces every event loop shares: the window registry, the queue of posted messages and the
// queue of sends that other threads are blocked on.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "platform/types.h"

namespace mc {

class Window;

struct LoopMessage {
    WindowId target = 0;
    MessageId msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Thread-safe id -> window map. Ids are never reused, so a message to a window that has
// gone finds nothing and is dropped.
class WindowRegistry {
public:
    WindowId Add(Window& window);
    void Remove(WindowId id);
    Window* Find(WindowId id) const;
    // Hands the message to its window; false when the window has gone.
    bool Deliver(const LoopMessage& message) const;

private:
    mutable std::mutex mutex_;
    std::map<WindowId, Window*> windows_;
    WindowId nextId_ = 1;
};

// Posted messages, in the order they were posted, from any thread.
class PostQueue {
public:
    void Push(const LoopMessage& message);
    std::optional<LoopMessage> Pop();

private:
    std::mutex mutex_;
    std::deque<LoopMessage> messages_;
};

// Sends from other threads: the sender blocks until the loop's thread has handled its
// message, or until the queue is closed (the loop is going away).
class SendQueue {
public:
    ~SendQueue() { Close(); }

    // Sender's thread. `wake` runs after the message is queued, to rouse the loop.
    void SendAndWait(const LoopMessage& message, const std::function<void()>& wake);
    // Loop's thread: delivers the sends waiting now (not ones that arrive meanwhile);
    // true when there was any.
    bool Serve(const std::function<void(const LoopMessage&)>& deliver);
    // Releases every blocked sender, turns later sends away at once, and returns when no
    // sender is still inside SendAndWait.
    void Close();

private:
    struct Pending {
        LoopMessage message;
        bool done = false;
    };

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending*> waiting_;
    int inside_ = 0;
    bool closed_ = false;
};

}  // namespace mc
