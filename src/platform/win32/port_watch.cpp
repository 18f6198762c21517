#include "platform/port_watch.h"

#include <windows.h>

#include "platform/event_loop.h"
#include "platform/win32/serial_comm.h"

namespace mc {
namespace {

// A change of the registry's port list: a port plugged in or pulled out.
class RegistryPortWatch final : public PortWatch {
public:
    RegistryPortWatch(EventLoop& loop, HKEY key, HANDLE event, PortsChanged changed)
        : loop_(loop), key_(key), event_(event), changed_(std::move(changed)) {}
    ~RegistryPortWatch() override {
        if (watchId_ != 0) loop_.UnwatchHandle(watchId_);
        ::RegCloseKey(key_);
        ::CloseHandle(event_);
    }
    RegistryPortWatch(const RegistryPortWatch&) = delete;
    RegistryPortWatch& operator=(const RegistryPortWatch&) = delete;

    bool Active() const override { return watchId_ != 0; }

    // The next change signals the event once; asked again after each.
    bool Arm() {
        return ::RegNotifyChangeKeyValue(key_, FALSE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, event_,
                                         TRUE) == ERROR_SUCCESS;
    }

    void Start() {
        watchId_ = loop_.WatchHandle(reinterpret_cast<WaitHandle>(event_), true, false, [this](int) { OnChange(); });
    }

private:
    void OnChange() {
        ::ResetEvent(event_);
        if (!Arm()) {
            loop_.UnwatchHandle(watchId_);
            watchId_ = 0;
        }
        changed_();
    }

    EventLoop& loop_;
    HKEY key_;
    HANDLE event_;
    PortsChanged changed_;
    int watchId_ = 0;
};

}  // namespace

std::unique_ptr<PortWatch> WatchSystemPorts(EventLoop& loop, PortsChanged changed) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSerialCommKey, 0, KEY_NOTIFY, &key) != ERROR_SUCCESS) return nullptr;
    HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) {
        ::RegCloseKey(key);
        return nullptr;
    }
    auto watch = std::make_unique<RegistryPortWatch>(loop, key, event, std::move(changed));
    if (!watch->Arm()) return nullptr;
    watch->Start();
    return watch;
}

}  // namespace mc
