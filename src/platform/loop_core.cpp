#include "platform/loop_core.h"

#include "platform/event_loop.h"
#include "platform/window.h"

namespace mc {

WindowId WindowRegistry::Add(Window& window) {
    std::lock_guard lock(mutex_);
    WindowId id = nextId_++;
    windows_[id] = &window;
    return id;
}

void WindowRegistry::Remove(WindowId id) {
    std::lock_guard lock(mutex_);
    windows_.erase(id);
}

Window* WindowRegistry::Find(WindowId id) const {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second;
}

bool WindowRegistry::Deliver(const LoopMessage& message) const {
    Window* window = Find(message.target);
    if (!window) return false;
    window->Deliver(message.msg, message.wParam, message.lParam);
    return true;
}

void PostQueue::Push(const LoopMessage& message) {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
}

std::optional<LoopMessage> PostQueue::Pop() {
    std::lock_guard lock(mutex_);
    if (messages_.empty()) return std::nullopt;
    LoopMessage message = messages_.front();
    messages_.pop_front();
    return message;
}

void SendQueue::SendAndWait(const LoopMessage& message, const std::function<void()>& wake) {
    Pending pending{message};
    std::unique_lock lock(mutex_);
    if (closed_) return;
    ++inside_;
    waiting_.push_back(&pending);
    lock.unlock();
    wake();
    lock.lock();
    changed_.wait(lock, [&] { return pending.done; });
    if (--inside_ == 0) changed_.notify_all();
}

bool SendQueue::Serve(const std::function<void(const LoopMessage&)>& deliver) {
    std::unique_lock lock(mutex_);
    std::size_t count = waiting_.size();
    // The lock is dropped during delivery, so a nested Serve or Close can empty the queue before
    // the count is used up.
    for (std::size_t i = 0; i < count && !waiting_.empty(); ++i) {
        Pending* pending = waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        deliver(pending->message);
        lock.lock();
        pending->done = true;
        changed_.notify_all();
    }
    return count != 0;
}

void SendQueue::Close() {
    std::unique_lock lock(mutex_);
    closed_ = true;
    for (Pending* pending : waiting_) pending->done = true;
    waiting_.clear();
    changed_.notify_all();
    // A released sender still has to take the mutex again, so the queue must outlive it.
    changed_.wait(lock, [&] { return inside_ == 0; });
}

}  // namespace mc
