#include "platform/regular_file.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace mc {

namespace {

// Closes the handle on every way out.
struct FileHandle {
    HANDLE handle;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};

}  // namespace

// ReadFile moves bytes as they are: no text mode, so CR LF and 0x1A arrive untouched.
FileRead ReadRegularFile(const std::string& path, std::uint64_t maxBytes) {
    FileRead result;
    const FileHandle file{::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) return result;
    // A named pipe, a console or a device is not a file on disk; a folder opens (with backup
    // semantics) only to be refused here.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file.handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {FileReadStatus::NotAFile, {}};
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (size > maxBytes) return {FileReadStatus::TooLong, {}};
    // One byte more than the file shows a file that grew since: it is not read half.
    std::vector<std::uint8_t> content(static_cast<std::size_t>(size) + 1);
    std::size_t got = 0;
    while (got < content.size()) {
        DWORD n = 0;
        if (!::ReadFile(file.handle, content.data() + got, static_cast<DWORD>(content.size() - got), &n, nullptr))
            return result;
        if (n == 0) break;
        got += n;
    }
    if (got > size) return result;
    content.resize(got);
    return {FileReadStatus::Read, std::move(content)};
}

}  // namespace mc
