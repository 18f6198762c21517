#pragma once
// The General page in the page harness, with the ways its tests and fuzz targets reach the
// device: the serial link on COM3, or TCP mode with the device's address chosen.

#include <string>

#include "general/general_ids.h"
#include "general/general_page.h"
#include "support/page_harness.h"

namespace mc::test {

inline constexpr int kDevicePortNumber = 3;
inline constexpr const char* kDeviceAddress = "192.168.0.100";

template <class NetworkType = sim::SimNetwork, class PortsType = sim::SimSerialPorts>
class GeneralPageHarness : public PageHarness<CGeneralPage, NetworkType, PortsType> {
public:
    // The device on COM3, the page connected to it; the beep query's answer is in.
    CGeneralPage& ConnectSerial() {
        this->ports.Attach(kDevicePortNumber, this->device);
        this->OpenPage();
        this->page->Click(general::kSerialConnect);
        this->loop.RunFor(100);
        return *this->page;
    }

    // TCP mode with the device's address chosen, not yet connected.
    CGeneralPage& ChooseTcp(const std::string& address = kDeviceAddress) {
        this->OpenPage();
        this->page->Click(general::kTcpModeRadio);
        this->page->ListAdd(general::kIpList, address);
        this->page->SelectItem(general::kIpList, 0);
        return *this->page;
    }

    // One reply arriving on the page's serial line from the device's port, byte by byte.
    void Receive(std::span<const std::uint8_t> bytes) { this->ReceiveSerial(kDevicePortNumber, bytes); }
};

}  // namespace mc::test
