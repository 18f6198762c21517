#include "platform/system_error.h"

#include <winsock2.h>

#include "platform/win32/wide_text.h"

namespace mc {

// The system's sentence without its line end and full stop, as the POSIX words come.
std::string SystemErrorText(int error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) return "error " + std::to_string(error);
    std::string words = Narrow(std::wstring_view(text, length));
    ::LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
        words.pop_back();
    return words;
}

// Winsock's numbers: they name these conditions, and fit a socket event's error word.
const int kErrorNoBufferSpace = WSAENOBUFS;
const int kErrorConnectionRefused = WSAECONNREFUSED;
const int kErrorAlreadyConnected = WSAEISCONN;
const int kErrorInvalidArgument = WSAEINVAL;

}  // namespace mc
