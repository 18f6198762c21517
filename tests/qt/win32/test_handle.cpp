#include "qt/test_handle.h"

#include <windows.h>

namespace mc::test {

TestHandle::TestHandle()
    : handle_(reinterpret_cast<WaitHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr))) {}

TestHandle::~TestHandle() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

void TestHandle::MakeReadable() { SetEvent(reinterpret_cast<HANDLE>(handle_)); }

void TestHandle::Drain() { ResetEvent(reinterpret_cast<HANDLE>(handle_)); }

}  // namespace mc::test
