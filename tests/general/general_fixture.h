#pragma once
// The General page on the virtual clock, with a simulated switcher reachable over a
// simulated COM port and a simulated LAN. Tests read what happened from the trace.

#include <gtest/gtest.h>

#include <string>

#include "support/general_page_harness.h"

namespace mc::test {

using namespace mc::general;

class GeneralPageTest : public ::testing::Test, public GeneralPageHarness<> {
protected:
    ~GeneralPageTest() override { EXPECT_EQ(loop.StuckModals(), 0) << trace.Dump(); }

    const std::string& Line(bool output, int port) const {
        return page->ItemText((output ? kFirstOutputLine : kFirstInputLine) + port - 1);
    }
};

}  // namespace mc::test
