#pragma once
// Test side of a serial line: a port map folder of its own (through MATRIX_PORT_MAP) and a
// pseudo-terminal whose port side is linked there as COMn, the master side being the device.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/port_map.h"

namespace mc::test {

class ScopedPortMap {
public:
    ScopedPortMap() {
        char pattern[] = "/tmp/mc-ports-XXXXXX";
        if (mkdtemp(pattern) != nullptr) folder_ = pattern;
        setenv("MATRIX_PORT_MAP", folder_.c_str(), 1);
    }
    ~ScopedPortMap() {
        unsetenv("MATRIX_PORT_MAP");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    ScopedPortMap(const ScopedPortMap&) = delete;
    ScopedPortMap& operator=(const ScopedPortMap&) = delete;
    const std::string& Folder() const { return folder_; }
    // Every number but `kept` (0: none) leads nowhere, so the port listing opens no real port
    // of the machine.
    bool LeadOtherPortsNowhere(int kept) const {
        for (int n = kFirstComPort; n <= kLastComPort; ++n)
            if (n != kept && !LinkPort(n, folder_ + "/none")) return false;
        return true;
    }

private:
    std::string folder_;
};

class PtyPeer {
public:
    explicit PtyPeer(int portNumber) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const char* name = ptsname(master_);
        if (name != nullptr) portPath_ = name;
        linked_ = !portPath_.empty() && LinkPort(portNumber, portPath_);
    }
    ~PtyPeer() { HangUp(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool Ready() const { return master_ >= 0 && linked_; }
    int Master() const { return master_; }
    const std::string& PortPath() const { return portPath_; }

    bool Write(std::string_view bytes) const {
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Whatever has arrived from the port side, without waiting.
    std::string ReadAvailable() const {
        std::string got;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(master_, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<std::size_t>(n));
        return got;
    }
    // The device goes away: the port side sees a hang-up.
    void HangUp() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string portPath_;
    bool linked_ = false;
};

}  // namespace mc::test
