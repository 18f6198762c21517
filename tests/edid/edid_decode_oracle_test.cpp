// The EDID reader and the fitting of long EDIDs held against edid-decode, Debian's EDID
// decoder, on the real EDIDs in ../shared/edid-samples beside the repository: for every file
// the device takes, the same manufacturer, name, version, extension blocks, preferred mode
// and maximum TMDS rate; every valid longer file fitted into one the device takes and that
// edid-decode reads without a checksum error. edid-decode serves only as this test's oracle.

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

const fs::path kSamples = fs::path(REPOSITORY_DIR).parent_path() / "shared" / "edid-samples";

bool HaveDecoder() { return std::system("command -v edid-decode > /dev/null 2>&1") == 0; }

// edid-decode's text for `edid`, written to a file of the test's own.
std::string Decoded(const Bytes& edid) {
    const fs::path file = fs::temp_directory_path() / ("edid-oracle-" + std::to_string(::getpid()) + ".bin");
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(edid.data()), std::streamsize(edid.size()));
    std::string text;
    if (std::FILE* pipe = ::popen(("edid-decode -p '" + file.string() + "' 2>&1").c_str(), "r")) {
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

// What edid-decode says, in the reader's terms.
struct OracleView {
    std::string manufacturer, name, version;
    std::vector<std::string> extensions;
    std::optional<VideoMode> preferred;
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
    // The first detailed timing edid-decode calls preferred, in any of its preferred lists.
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(\n  DTD +1: +(\d+)x(\d+)(i?) +([\d.]+) Hz)")))
        v.preferred = VideoMode{std::stoi(m[1]), std::stoi(m[2]), std::stod(m[4]), m[3] == "i"};
    const std::regex tmds(R"(Maximum TMDS (?:clock|Character Rate): (\d+) MHz)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tmds); it != std::sregex_iterator(); ++it)
        v.maxTmdsMHz = std::max(v.maxTmdsMHz, std::stoi((*it)[1]));
    return v;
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
        const Bytes taken(check.candidate.begin(), check.candidate.begin() + static_cast<std::ptrdiff_t>(check.edidSize));
        const std::string text = Decoded(taken);
        const OracleView oracle = Oracle(text);
        const EdidInfo info = ReadEdidInfo(taken);
        EXPECT_EQ(info.manufacturer, oracle.manufacturer);
        EXPECT_EQ(info.productName, oracle.name);
        EXPECT_EQ(info.version, oracle.version);
        EXPECT_EQ(info.extensionTypes, oracle.extensions);
        EXPECT_EQ(info.maxTmdsMHz, oracle.maxTmdsMHz);
        ASSERT_EQ(info.preferredMode.has_value(), oracle.preferred.has_value()) << text;
        if (oracle.preferred) {
            EXPECT_EQ(info.preferredMode->width, oracle.preferred->width);
            EXPECT_EQ(info.preferredMode->height, oracle.preferred->height);
            EXPECT_EQ(info.preferredMode->interlaced, oracle.preferred->interlaced);
            EXPECT_NEAR(info.preferredMode->refreshHz, oracle.preferred->refreshHz, 0.01);
        }
        ++compared;
    }
    EXPECT_GT(compared, 0) << "no sample the device takes";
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
