#pragma once
// The Matrix page on the virtual clock in the device page harness, with the simulated
// switcher on COM3 and on the simulated LAN, shown the way the main window shows it.

#include <gtest/gtest.h>

#include <string>

#include "matrix/matrix_page.h"
#include "matrix/output_table.h"
#include "support/device_page_harness.h"

namespace mc::test {

using namespace mc::matrix;

class MatrixPageTest : public ::testing::Test, public DevicePageHarness<CMatrixPage, WM_SOCKET_MATRIX> {
protected:
    ~MatrixPageTest() override { EXPECT_EQ(loop.StuckModals(), 0) << trace.Dump(); }

    // One reply on the page's serial line, byte by byte.
    void Receive(const char* hex) { SerialReply(Bytes(hex)); }
    static std::vector<std::uint8_t> Bytes(const char* hex) { return *ParseHexText(hex); }

    // --- what the operator sees -----------------------------------------------------------
    static const OutputRow& Out(char letter) { return kOutputs[static_cast<std::size_t>(letter - 'A')]; }
    static int InputButton(char letter, int input) { return Out(letter).inputs[static_cast<std::size_t>(input - 1)]; }
    std::string DisplayText(char letter) const { return page->Display(letter - 'A' + 1).Text(); }
    // The inputs checked in a group, "2" for the usual one checked button.
    std::string CheckedInputs(char letter) const {
        std::string checked;
        for (int n = 1; n <= kInputCount; ++n)
            if (page->IsChecked(InputButton(letter, n))) checked += std::to_string(n);
        return checked;
    }
    void ClickInput(char letter, int input) { page->Click(InputButton(letter, input)); }

    std::vector<std::string> SentSwitches() const {
        std::vector<std::string> out;
        for (const std::string& c : SentCommands())
            if (c.rfind("02 03", 0) == 0) out.push_back(c);
        return out;
    }
};

// "02 03 02 00 03": the switch of input n to output k, as the harness names commands.
inline std::string SwitchCommand(int input, int output) {
    return CommandText(BuildFrame(command::kSwitch, {.p1 = static_cast<std::uint8_t>(input), .p3 = static_cast<std::uint8_t>(output)}));
}
inline std::string QueryCommand(int output) {
    return CommandText(BuildFrame(command::kRoutingQuery, {.p1 = static_cast<std::uint8_t>(output)}));
}

}  // namespace mc::test
