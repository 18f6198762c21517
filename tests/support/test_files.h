#pragma once
// What tests make of the system's files: a name no other test process takes, a folder of
// their own, and a file that is not a regular one (a FIFO on POSIX, a named pipe on Windows), which a reader that
// opens it naively would wait on for ever.

#include <string>

namespace mc::test {

// This test process's number, for names of its own in shared folders.
unsigned TestProcessId();

// A private folder (a port map, files to read), removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class NotARegularFile {
public:
    // `path` names it where the system allows (POSIX); Windows keeps its pipes elsewhere,
    // under a name ending as `path` does.
    explicit NotARegularFile(const std::string& path);
    ~NotARegularFile();
    NotARegularFile(const NotARegularFile&) = delete;
    NotARegularFile& operator=(const NotARegularFile&) = delete;

    bool Made() const { return made_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool made_ = false;
    void* pipe_ = nullptr;  // Windows: the pipe's server end, held while it lives
};

}  // namespace mc::test
