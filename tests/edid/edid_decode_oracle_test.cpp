// The EDID reader and the fitting of long EDIDs held against edid-decode, Debian's EDID
// decoder, on the real EDIDs in ../shared/edid-samples beside the repository: for every file
// the device takes and every valid longer one, the same manufacturer, name, version,
// extension blocks, preferred mode, native mode, modes, largest resolution with its refresh
// rates and maximum TMDS rate; every valid longer file fitted into one the device takes and that
// edid-decode reads without a checksum error. edid-decode serves only as this test's oracle;
// where the reader means to differ from it (docs/edid.md), the test says so.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "edid/edid_file.h"
#include "edid/edid_fit.h"
#include "edid/edid_info.h"
#include "../support/file_text.h"

namespace mc::test {
namespace {

using namespace mc::edid;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

const fs::path kSamples = EDID_SAMPLES_DIR;

bool HaveDecoder() { return std::system("command -v edid-decode > /dev/null 2>&1") == 0; }

// edid-decode's text for `edid`, written to a file of the test's own.
std::string Decoded(const Bytes& edid) {
    const fs::path file = fs::temp_directory_path() / ("edid-oracle-" + std::to_string(::getpid()) + ".bin");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(edid.data()), std::streamsize(edid.size()));
    std::string text;
    if (std::FILE* pipe = ::popen(("edid-decode -p -n '" + file.string() + "' 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
    }
    fs::remove(file);
    return text;
}

std::string First(const std::string& text, const std::regex& pattern, int group = 1) {
    std::smatch m;
    return std::regex_search(text, m, pattern) ? m[group].str() : "";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "  3840x2160 ... 60.000000 Hz" in any of edid-decode's timing lines: DMT, VIC, DTD, ...
std::optional<VideoMode> TimingLine(const std::string& line) {
    static const std::regex timing(R"(^ +[A-Za-z][\w ]*?(?: 0x[0-9a-f]+| +\d+)?: +(\d+)x(\d+)(i?) +([\d.]+) Hz)");
    std::smatch m;
    if (!std::regex_search(line, m, timing)) return std::nullopt;
    return VideoMode{std::stoi(m[1]), std::stoi(m[2]), std::stod(m[4]), m[3] == "i"};
}

// What edid-decode says, in the reader's terms.
struct OracleView {
    std::string manufacturer, name, version;
    std::vector<std::string> extensions;
    std::optional<VideoMode> preferred;
    std::vector<VideoMode> timings;  // every timing it lists
    // Its native resolutions under each of its headings ("Native Video Resolution if ...").
    std::vector<std::pair<std::string, std::vector<std::string>>> natives;
    int maxTmdsMHz = 0;
};

OracleView Oracle(const std::string& text) {
    OracleView v;
    v.manufacturer = First(text, std::regex(R"(Manufacturer: (\w+))"));
    v.name = First(text, std::regex(R"(Display Product Name: '(.*)')"));
    while (!v.name.empty() && v.name.back() == ' ') v.name.pop_back();
    v.version = First(text, std::regex(R"(Version & Revision: (\d+\.\d+))"));
    const std::regex block(R"(\nBlock ([1-9]\d*), (.*):\n)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it)
        v.extensions.push_back((*it)[2].str());
    const std::regex tmds(R"(Maximum TMDS (?:clock|Character Rate): (\d+) MHz)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tmds); it != std::sregex_iterator(); ++it)
        v.maxTmdsMHz = std::max(v.maxTmdsMHz, std::stoi((*it)[1]));
    // The closing reports: the preferred timings, then the native resolutions, each a heading
    // and indented lines. The first preferred timing is the one of the first heading.
    const std::vector<std::string> lines = Lines(text);
    bool inPreferred = false, inNative = false;
    for (const std::string& line : lines) {
        if (line.rfind("Preferred Video Timing", 0) == 0) inPreferred = true, inNative = false;
        else if (line.rfind("Native Video Resolution", 0) == 0) {
            inNative = true, inPreferred = false;
            v.natives.push_back({line, {}});
        } else if (!line.empty() && line[0] != ' ') inPreferred = inNative = false;
        else if (inNative && line.size() > 2) v.natives.back().second.push_back(line.substr(2));
        else if (const auto mode = TimingLine(line)) {
            if (inPreferred && !v.preferred) v.preferred = mode;
            if (!inPreferred) v.timings.push_back(*mode);
        }
    }
    return v;
}

std::string SizeText(const VideoMode& m) {
    return std::to_string(m.width) + "x" + std::to_string(m.height) + (m.interlaced ? "i" : "");
}

// The native mode the reader names is the one edid-decode finds from the same statement:
// from DisplayID if it names one, else from the base block alone; where only the CTA-861
// block names native modes, one of those. edid-decode lists every mode marked native, the
// reader the one closest to the panel (docs/edid.md).
void ExpectSameNative(const std::optional<VideoMode>& native, const OracleView& oracle) {
    if (oracle.natives.empty()) {
        EXPECT_FALSE(native) << ModeText(*native);
        return;
    }
    ASSERT_TRUE(native) << oracle.natives.front().first;
    auto heading = [&](const char* words) {
        return std::find_if(oracle.natives.begin(), oracle.natives.end(),
                            [&](const auto& n) { return n.first.find(words) != std::string::npos; });
    };
    auto chosen = heading("DisplayID");
    if (chosen == oracle.natives.end()) chosen = heading("only Block 0");
    if (chosen == oracle.natives.end()) chosen = heading("Resolution:");
    if (chosen != oracle.natives.end()) {
        ASSERT_FALSE(chosen->second.empty());
        EXPECT_EQ(SizeText(*native), chosen->second.front()) << chosen->first;
        return;
    }
    const auto& listed = oracle.natives.front().second;
    EXPECT_NE(std::find(listed.begin(), listed.end(), SizeText(*native)), listed.end()) << oracle.natives.front().first;
}

bool HasRate(const std::vector<VideoMode>& modes, const VideoMode& m) {
    return std::any_of(modes.begin(), modes.end(), [&](const VideoMode& k) { return SameMode(k, m); });
}

// Every timing edid-decode lists is one of the reader's modes, and the other way round.
void ExpectSameModes(const EdidInfo& info, const OracleView& oracle) {
    for (const VideoMode& m : oracle.timings) EXPECT_TRUE(HasRate(info.modes, m)) << ModeText(m) << " not read";
    for (const VideoMode& m : info.modes) EXPECT_TRUE(HasRate(oracle.timings, m)) << ModeText(m) << " not listed";
}

// The largest resolution edid-decode lists, and each of its refresh rates, are the reader's.
void ExpectSameLargest(const EdidInfo& info, const OracleView& oracle) {
    auto area = [](const VideoMode& m) { return std::int64_t(m.width) * m.height; };
    std::int64_t largest = 0;
    for (const VideoMode& m : oracle.timings) largest = std::max(largest, area(m));
    std::vector<VideoMode> expected;
    for (const VideoMode& m : oracle.timings)
        if (area(m) == largest) expected.push_back(m);
    const std::string told = ModesText(expected);
    for (const VideoMode& m : expected) EXPECT_TRUE(HasRate(info.largestModes, m)) << ModeText(m) << " of " << told;
    for (const VideoMode& m : info.largestModes) EXPECT_TRUE(HasRate(expected, m)) << ModeText(m) << " not in " << told;
}

void ExpectSameReading(const Bytes& edid) {
    const std::string text = Decoded(edid);
    const OracleView oracle = Oracle(text);
    const EdidInfo info = ReadEdidInfo(edid);
    EXPECT_EQ(info.manufacturer, oracle.manufacturer);
    EXPECT_EQ(info.productName, oracle.name);
    EXPECT_EQ(info.version, oracle.version);
    EXPECT_EQ(info.extensionTypes, oracle.extensions);
    EXPECT_EQ(info.maxTmdsMHz, oracle.maxTmdsMHz);
    ASSERT_EQ(info.preferredMode.has_value(), oracle.preferred.has_value()) << text;
    if (oracle.preferred) {
        EXPECT_TRUE(SameMode(*info.preferredMode, *oracle.preferred)) << ModeText(*info.preferredMode);
    }
    ExpectSameNative(info.nativeMode, oracle);
    ExpectSameLargest(info, oracle);
    ExpectSameModes(info, oracle);
}

std::vector<fs::path> Samples() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kSamples))
        if (entry.path().extension() == ".bin") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class EdidDecodeOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(kSamples)) GTEST_SKIP() << "no sample EDIDs in " << kSamples;
        if (!HaveDecoder()) GTEST_SKIP() << "edid-decode is not installed (scripts/deps.sh installs it)";
    }
};

TEST_F(EdidDecodeOracle, TheReaderAgreesOnEveryFileTheDeviceTakes) {
    int compared = 0;
    for (const fs::path& file : Samples()) {
        SCOPED_TRACE(file.filename().string());
        const FileCheck check = CheckEdidFile(FileBytes(file), EdidImage{});
        if (check.verdict != FileVerdict::Accepted) continue;
        // The bytes the device gets: a 256-byte file counting no extension is its base block.
        ExpectSameReading(Bytes(check.candidate.begin(), check.candidate.begin() + std::ptrdiff_t(check.edidSize)));
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no sample the device takes";
}

// The reader reads every block of a longer EDID too: the fitting tells from it what each block
// it leaves out held.
TEST_F(EdidDecodeOracle, TheReaderAgreesOnEveryValidLongerFile) {
    int compared = 0;
    for (const fs::path& file : Samples()) {
        const Bytes edid = FileBytes(file);
        if (edid.size() <= kImageSize || !FitEdid(edid).problem.empty()) continue;
        SCOPED_TRACE(file.filename().string());
        ExpectSameReading(edid);
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no valid long sample";
}

// The EDIDs this repository makes for its fuzz seeds: every kind of timing list, DisplayID of
// both versions, an extension override, names ended in several ways.
TEST_F(EdidDecodeOracle, TheReaderAgreesOnTheRepositorysOwnEdids) {
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(REPOSITORY_DIR) / "fuzz" / "seeds" / "edid_file")) {
        std::istringstream in(FileText(entry.path()));
        Bytes edid;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("#", 0) == 0) continue;
            std::istringstream bytes(line);
            for (unsigned b; bytes >> std::hex >> b;) edid.push_back(static_cast<std::uint8_t>(b));
        }
        const bool taken = CheckEdidFile(edid, EdidImage{}).verdict == FileVerdict::Accepted;
        if (!taken && !FitEdid(edid).problem.empty()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        ExpectSameReading(edid);
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no seed is a whole EDID";
}

// A valid longer file: every block sums to 0 and byte 126 counts the blocks behind the base.
TEST_F(EdidDecodeOracle, EveryValidLongFileFitsIntoOneTheDeviceTakes) {
    int fitted = 0;
    for (const fs::path& file : Samples()) {
        const Bytes edid = FileBytes(file);
        if (edid.size() <= kImageSize) continue;
        SCOPED_TRACE(file.filename().string());
        const FittedEdid fit = FitEdid(edid);
        if (fit.bytes.empty()) continue;  // byte 126 or a checksum disagrees with the file
        const FileCheck check = CheckEdidFile(fit.bytes, EdidImage{});
        EXPECT_EQ(check.verdict, FileVerdict::Accepted) << check.reason;
        EXPECT_EQ(check.edidSize, fit.bytes.size());
        const std::string text = Decoded(fit.bytes);
        EXPECT_EQ(text.find("should be"), std::string::npos) << text;
        const OracleView oracle = Oracle(text);
        EXPECT_EQ(oracle.extensions, ReadEdidInfo(fit.bytes).extensionTypes);
        EXPECT_EQ(oracle.manufacturer, ReadEdidInfo(edid).manufacturer);
        ++fitted;
    }
    EXPECT_GT(fitted, 0) << "no valid long sample";
}

}  // namespace
}  // namespace mc::test
