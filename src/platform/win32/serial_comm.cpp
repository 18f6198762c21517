#include "platform/win32/serial_comm.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace mc {

namespace {

// n for "COMn", 0 for anything else.
int ComNumber(const wchar_t* name) {
    if (std::wcsncmp(name, L"COM", 3) != 0 || name[3] < L'1' || name[3] > L'9') return 0;
    int n = 0;
    for (const wchar_t* c = name + 3; *c != L'\0'; ++c) {
        if (*c < L'0' || *c > L'9' || n > 1000) return 0;
        n = n * 10 + (*c - L'0');
    }
    return n;
}

}  // namespace

std::set<int> ListedComPorts() {
    std::set<int> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        wchar_t data[64] = {};
        DWORD dataBytes = sizeof data - sizeof(wchar_t);  // room for the end a value may lack
        DWORD type = 0;
        const LONG status = ::RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        if (const int n = ComNumber(data); n != 0) ports.insert(n);
    }
    ::RegCloseKey(key);
    return ports;
}

}  // namespace mc
