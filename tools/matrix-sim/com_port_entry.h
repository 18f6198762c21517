#pragma once
// The simulator's COM port in the port map: COM<n> links to the pseudo-terminal while the
// simulator runs. An entry that leads to a device that exists belongs to someone else and is
// never replaced; a link that leads nowhere is left over and is.

#include <string>

namespace mc::simprog {

class ComPortEntry {
public:
    ComPortEntry() = default;
    ~ComPortEntry() { Release(); }
    ComPortEntry(const ComPortEntry&) = delete;
    ComPortEntry& operator=(const ComPortEntry&) = delete;

    // False with the reason in `error`, e.g. "COM1 is in use by /dev/ttyUSB0".
    bool Claim(int portNumber, const std::string& devicePath, std::string& error);
    // Removes the entry if it still leads to our device.
    void Release();

    const std::string& EntryPath() const { return entry_; }

private:
    std::string entry_;
    std::string device_;
};

}  // namespace mc::simprog
