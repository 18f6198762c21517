#include "link/serial_write_queue.h"

#include <utility>

#include "link/serial_diagnostic.h"
#include "platform/system_error.h"

namespace mc {

void SerialWriteQueue::Reset(std::size_t capacityBytes) {
    Clear();
    capacityBytes_ = capacityBytes;
}

bool SerialWriteQueue::Push(std::span<const std::uint8_t> bytes, int portNumber) {
    if (bytes.size() > capacityBytes_ - queuedBytes_) {
        DiagnoseSerial("WriteFile()", kErrorNoBufferSpace, portNumber);
        return false;
    }
    writes_.emplace_back(bytes.begin(), bytes.end());
    queuedBytes_ += bytes.size();
    return true;
}

bool SerialWriteQueue::Pop(std::vector<std::uint8_t>& bytes) {
    if (writes_.empty()) return false;
    bytes = std::move(writes_.front());
    writes_.pop_front();
    queuedBytes_ -= bytes.size();
    return true;
}

void SerialWriteQueue::Clear() {
    writes_.clear();
    queuedBytes_ = 0;
}

}  // namespace mc
