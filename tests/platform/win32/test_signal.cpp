#include "test_signal.h"

#include <windows.h>

namespace mc {

TestSignal::TestSignal()
    : ready_(reinterpret_cast<WaitHandle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr))), raise_(ready_) {}

TestSignal::~TestSignal() { ::CloseHandle(reinterpret_cast<HANDLE>(ready_)); }

void TestSignal::Raise() { ::SetEvent(reinterpret_cast<HANDLE>(raise_)); }

bool TestSignal::Take() {
    HANDLE event = reinterpret_cast<HANDLE>(ready_);
    if (::WaitForSingleObject(event, 0) != WAIT_OBJECT_0) return false;
    return ::ResetEvent(event) != 0;
}

}  // namespace mc
