// The network configuration dialog with the General page and the main window on the virtual
// clock: its fields, the bytes "OK" broadcasts, the refusal of input the device cannot take,
// and the re-configuration of a simulated switcher that is then found under its new address.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../app/fake_page.h"
#include "app/main_dlg.h"
#include "general/net_config_dlg.h"
#include "support/general_page_harness.h"

namespace mc::test {
namespace {

using namespace mc::general;
using D = CNetConfigDlg;
using Lines = std::vector<std::string>;

const sim::DeviceState kDevice = [] {
    sim::DeviceState s;
    s.mac = {0x00, 0x12, 0xAB, 0xCD, 0xEF, 0x01};
    s.ip = {192, 168, 1, 20};
    return s;
}();

// What the operator puts in the fields before "OK".
struct Fields {
    bool staticIp = false;
    std::vector<std::string> octets;  // empty: as filled
    std::vector<std::string> macs;    // empty: as filled
};

// The program as it runs: the real General page in the main window, the dialog plugged in.
struct Rig : GeneralPageHarness<> {
    FakePage edid{loop, "edid", 149}, matrix{loop, "matrix", 144}, firmware{loop, "firmware", 143};
    std::unique_ptr<CMainDlg> main;
    std::unique_ptr<D> dialog;

    Rig() {
        device.State() = kDevice;
        page = std::make_unique<CGeneralPage>(ctx);
        main = std::make_unique<CMainDlg>(ctx, *page, edid, matrix, firmware);
        main->Open();
        dialog = std::make_unique<D>(ctx);
        page->SetConfigHandler([this] { dialog->Open(); });
    }
    ~Rig() {
        EXPECT_EQ(loop.StuckModals(), 0) << trace.Dump();
        dialog.reset();
        main.reset();
    }

    // TCP mode, Search, the device found, the dialog open.
    void SearchAndOpen() {
        page->Click(kTcpModeRadio);
        page->Click(kSearch);
        loop.RunFor(10);
        page->Click(kConfig);
        trace.Clear();
    }

    void Fill(const Fields& f) {
        dialog->Click(f.staticIp ? D::kStaticIpRadio : D::kAutoIpRadio);
        for (std::size_t i = 0; i < f.octets.size(); ++i) dialog->SetItemText(D::kIpEdits[i], f.octets[i]);
        for (std::size_t i = 0; i < f.macs.size(); ++i) dialog->SetItemText(D::kMacEdits[i], f.macs[i]);
    }

    // The datagrams of 76 bytes the program sent, in hex.
    Lines ConfigRequestsSent() const {
        Lines out;
        for (const TraceEvent& e : trace.Of(TraceKind::ToDevice))
            if (e.bytes.size() == kNetConfigSize) out.push_back(HexText(e.bytes));
        return out;
    }

    Lines Timeline(TraceKind kind) const {
        Lines out;
        for (const TraceEvent& e : trace.Of(kind)) out.push_back(std::to_string(e.timeMs) + (e.text.empty() ? "" : " " + e.text));
        return out;
    }

    std::vector<std::string> Texts(std::span<const int> ids) const {
        std::vector<std::string> out;
        for (int id : ids) out.push_back(dialog->ItemText(id));
        return out;
    }
};

std::string Request(const std::string& bytes0to25) {
    std::vector<std::uint8_t> bytes = *ParseHexText(bytes0to25);
    bytes.resize(74, 0);
    bytes.push_back(0xFF);
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    bytes.push_back(sum);
    return HexText(bytes);
}

TEST(NetConfigDialog, OpeningFillsTheFieldsFromTheChosenDeviceAndLaterOpeningsRefillThem) {
    Rig r;
    r.SearchAndOpen();
    ASSERT_TRUE(r.dialog->IsVisible());
    EXPECT_EQ(r.dialog->ItemText(D::kTitleStrip), " TCP  Configuration");
    EXPECT_EQ(r.Texts(D::kIpEdits), (Lines{"192", "168", "1", "20"}));
    EXPECT_EQ(r.Texts(D::kMacEdits), (Lines{"00", "12", "AB", "CD", "EF", "01"}));
    EXPECT_TRUE(r.dialog->IsChecked(D::kAutoIpRadio));
    for (int id : D::kIpEdits) EXPECT_FALSE(r.dialog->Item(id).enabled);

    r.dialog->Click(D::kStaticIpRadio);
    r.dialog->SetItemText(D::kIpEdits[3], "99");
    r.dialog->Click(D::kCancel);
    EXPECT_FALSE(r.dialog->IsVisible());

    // Shown again: the fields come from the device again, the mode stays as it was left.
    r.state.deviceIp = "10.1.2.3";
    r.page->Click(kConfig);
    EXPECT_TRUE(r.dialog->IsVisible());
    EXPECT_EQ(r.Texts(D::kIpEdits), (Lines{"10", "1", "2", "3"}));
    EXPECT_TRUE(r.dialog->IsChecked(D::kStaticIpRadio));
    for (int id : D::kIpEdits) EXPECT_TRUE(r.dialog->Item(id).enabled);

    r.dialog->Click(D::kCloseButton);
    EXPECT_FALSE(r.dialog->IsVisible());
    EXPECT_TRUE(r.ConfigRequestsSent().empty());
}

TEST(NetConfigDialog, OkBroadcastsTheRequestTheFieldsGiveAndHides) {
    const Fields staticFields{true, {"192", "168", "1", "200"}, {"00", "11", "22", "33", "44", "55"}};
    const Fields autoFields{false, {}, {"00", "11", "22", "33", "44", "55"}};
    struct Case {
        const char* name;
        std::vector<Fields> oks;  // one "OK" each, the dialog opened anew before each
        std::string lastRequest;
    };
    const Case cases[] = {
        {"static address", {staticFields},
         Request("00 12 AB CD EF 01 C0 A8 01 C8 C0 A8 01 01 FF FF FF 00 00 00 11 22 33 44 55 17")},
        {"automatic addressing right after start", {autoFields},
         Request("00 12 AB CD EF 01 00 00 00 00 00 00 00 00 00 00 00 00 01 00 11 22 33 44 55 16")},
        {"automatic after static keeps the address bytes", {staticFields, autoFields},
         Request("00 12 AB CD EF 01 C0 A8 01 C8 C0 A8 01 01 FF FF FF 00 01 00 11 22 33 44 55 16")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.device.State().mac = {0x00, 0x12, 0xAB, 0xCD, 0xEF, 0x02};  // nobody answers: no re-addressing
        r.SearchAndOpen();
        for (const Fields& f : c.oks) {
            r.state.deviceMac = "0012ABCDEF01";
            r.page->Click(kConfig);
            r.Fill(f);
            r.dialog->Click(D::kOk);
            EXPECT_FALSE(r.dialog->IsVisible());
            r.loop.RunFor(13000);  // the configuring box opens and ends in its time-out
        }
        const Lines sent = r.ConfigRequestsSent();
        ASSERT_EQ(sent.size(), c.oks.size());
        EXPECT_EQ(sent.back(), c.lastRequest);
        EXPECT_EQ(r.Timeline(TraceKind::ConfigOpened).size(), c.oks.size());
    }
}

// A device given an address it cannot use may be lost: such input is refused with a notice
// naming the field, and nothing is sent.
TEST(NetConfigDialog, MalformedInputIsRefusedFieldByField) {
    const Lines goodMacs{"00", "11", "22", "33", "44", "55"};
    struct Case {
        Fields fields;
        std::string notice;
    };
    const Case cases[] = {
        {{true, {"192", "168", "1", "300"}, goodMacs}, "IP field 4 must be 0-255!"},
        {{true, {"256", "168", "1", "2"}, goodMacs}, "IP field 1 must be 0-255!"},
        {{true, {"192", "", "1", "2"}, goodMacs}, "IP field 2 is empty!"},
        {{true, {"192", "168", "1", "2"}, {"00", "11", "G1", "33", "44", "55"}}, "MAC field 3 needs 2 hex digits!"},
        {{false, {"", "", "", ""}, {"00", "11", "22", "33", "44", "5"}}, "MAC field 6 needs 2 hex digits!"},
        {{false, {"", "", "", ""}, {"", "11", "22", "33", "44", "55"}}, "MAC field 1 needs 2 hex digits!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        Rig r;
        r.SearchAndOpen();
        r.Fill(c.fields);
        const std::int64_t clickedAt = r.loop.NowMs();
        r.dialog->Click(D::kOk);  // returns once the notice has closed
        r.loop.RunFor(1000);
        EXPECT_EQ(r.Notices(), Lines{c.notice});
        EXPECT_EQ(r.Times(TraceKind::NoticeClosed), std::vector<std::int64_t>{clickedAt + kNoticeMs});
        EXPECT_TRUE(r.ConfigRequestsSent().empty());
        EXPECT_TRUE(r.Timeline(TraceKind::ConfigOpened).empty());
        EXPECT_TRUE(r.dialog->IsVisible());
    }
}

TEST(NetConfigDialog, TypingKeepsDigitsInTheAddressAndUpperCaseInTheMac) {
    struct Case {
        int editId;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {D::kIpEdits[0], "1a9.2", "192"}, {D::kIpEdits[3], "2550", "255"}, {D::kIpEdits[1], "x", ""},
        {D::kMacEdits[0], "ab", "AB"},    {D::kMacEdits[5], "g1f", "G1"},  {D::kReceivedLog, "ab c", "ab c"},
    };
    for (const Case& c : cases) EXPECT_EQ(D::TypedText(c.editId, c.typed), c.kept) << c.typed;
}

// The whole re-configuration as the operator sees it: "OK" at t, the device confirms, the
// success text for 2 s, "Searching Matrix IP . . ." for 0.5 s, the search, and the box closes
// on the device's answer under its new address.
TEST(NetConfigDialog, DeviceTakesTheNewAddressAndIsFoundUnderIt) {
    Rig r;
    r.SearchAndOpen();
    r.Fill({true, {"192", "168", "1", "77"}, {"02", "AA", "BB", "CC", "DD", "EE"}});
    const std::int64_t t = r.loop.NowMs();
    r.dialog->Click(D::kOk);
    r.loop.RunFor(20000);

    // The request goes out at t and comes back to the program (latency 1 ms) with 0xFF in byte
    // 74, which triggers nothing; the answer (2 ms) confirms.
    EXPECT_EQ(r.Timeline(TraceKind::ConfigOpened), Lines{std::to_string(t) + " Configuring . . ."});
    const Lines texts = r.Timeline(TraceKind::ConfigText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], std::to_string(t + 2) + " Matrix configuration completed successfully!");
    EXPECT_EQ(texts[1], std::to_string(t + 2002) + " Searching Matrix IP . . .");
    EXPECT_EQ(r.Times(TraceKind::ToDevice).back(), t + 2502);  // the search request
    EXPECT_EQ(r.Timeline(TraceKind::ConfigClosed), Lines{std::to_string(t + 2504)});

    EXPECT_EQ(r.page->Item(kIpList).items, Lines{"192.168.1.77"});
    EXPECT_EQ(r.state.deviceIp, "192.168.1.77");
    EXPECT_EQ(r.state.deviceMac, "02AABBCCDDEE");
    EXPECT_EQ(r.device.State().gateway, (std::array<std::uint8_t, 4>{192, 168, 1, 1}));
}

// Nobody confirms (the request names another device, which stays as it was): the configuring
// box says "configure failed!" at 10 s and closes 2 s later; no search follows.
TEST(NetConfigDialog, WithoutAnAnswerTheConfigurationFailsAfterTenSeconds) {
    Rig r;
    r.SearchAndOpen();
    r.state.deviceMac = "001122334455";
    r.page->Click(kConfig);
    r.Fill({true, {"192", "168", "1", "77"}, {"02", "AA", "BB", "CC", "DD", "EE"}});
    const std::int64_t t = r.loop.NowMs();
    r.dialog->Click(D::kOk);
    r.loop.RunFor(20000);

    EXPECT_EQ(r.Timeline(TraceKind::ConfigText).back(), std::to_string(t + 10000) + " configure failed!");
    EXPECT_EQ(r.Timeline(TraceKind::ConfigClosed), Lines{std::to_string(t + 12000)});
    EXPECT_EQ(r.ConfigRequestsSent().size(), 1u);
    EXPECT_EQ(r.trace.Of(TraceKind::ToDevice).size(), 1u) << "no search after a failure";
    EXPECT_EQ(r.device.State().ip, kDevice.ip);
    EXPECT_EQ(r.dialog->Collected(), 0u) << "the request's own echo was taken and dropped";
}

// On a machine with two LANs "OK" reaches both, as the search does.
TEST(NetConfigDialog, OkGoesToEveryLanTheSearchAsks) {
    struct TwoLans : sim::SimNetwork {
        using SimNetwork::SimNetwork;
        std::vector<std::string> BroadcastAddresses() const override { return {kLimitedBroadcast, "10.9.0.255"}; }
    };
    GeneralPageHarness<TwoLans> h;
    h.state.deviceIp = "10.9.0.7";
    h.state.deviceMac = "001C91054401";
    D dialog(h.ctx);
    dialog.Open();
    h.trace.Clear();
    dialog.Click(D::kOk);
    h.loop.RunFor(100);
    const std::vector<TraceEvent> sent = h.trace.Of(TraceKind::ToDevice);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, sent[1].bytes);
    EXPECT_EQ(sent[0].bytes.size(), kNetConfigSize);
}

}  // namespace
}  // namespace mc::test
