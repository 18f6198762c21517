/*
 * Checks how a filter text made of description and pattern pairs turns into name filters, and how
 * a path without an extension gets one. The table cases each compare the whole result of
 * NameFilters for one text. Separate tests look at the pairs ParseFilterText yields and at
 * WithDefaultExtension.
 */
#include "platform/file_filter.h"

#include <gtest/gtest.h>

namespace mc {
namespace {

using Filters = std::vector<std::string>;

struct FilterCase {
    const char* name;
    const char* text;
    Filters nameFilters;
    // Names the case in the test's name, which otherwise shows the case's addresses.
    friend void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }
};

class FilterText : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterText, BecomesOneNameFilterPerPair) {
    EXPECT_EQ(NameFilters(GetParam().text), GetParam().nameFilters);
}

// Each case's name becomes the suffix of its test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterText,
    ::testing::Values(
        FilterCase{"OnePair", "Binary file(*.BIN)|*.BIN||", {"Binary file(*.BIN) (*.BIN)"}},
        FilterCase{"TwoPairs",
                   "Binary file(*.BIN)|*.BIN|Firmware(*.fw)|*.fw||",
                   {"Binary file(*.BIN) (*.BIN)", "Firmware(*.fw) (*.fw)"}},
        FilterCase{"MissingEnd", "Binary file(*.fw)|*.fw", {"Binary file(*.fw) (*.fw)"}},
        FilterCase{"Empty", "", {}},
        FilterCase{"SeveralGlobs",
                   "Images(*.fw;*.BIN)|*.fw; *.BIN||",
                   {"Images(*.fw;*.BIN) (*.fw *.BIN)"}},
        FilterCase{"NothingAfterTheEndCounts", "A|*.a||B|*.b||", {"A (*.a)"}},
        FilterCase{"DescriptionWithoutPatternIsDropped", "A|*.a|B||", {"A (*.a)"}},
        FilterCase{"EmptyPatternIsDropped", "A||", {}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// The pattern splits at the semicolon into two globs, while the glob inside the description's
// parentheses stays plain text.
TEST(FilterPairs, KeepDescriptionAndGlobsApart) {
    EXPECT_EQ(ParseFilterText("Firmware(*.fw)|*.fw;*.BIN||"),
              (std::vector<FileFilter>{{"Firmware(*.fw)", {"*.fw", "*.BIN"}}}));
}

TEST(DefaultExtension, CompletesOnlyANameWithoutExtension) {
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    for (const Case& c : {
             // An extension already present wins even in another case, so edid.bin stays as it is
             // with BIN. An empty extension adds no dot, and a path that ends in a slash has no
             // name to complete.
             Case{"/tmp/edid", "BIN", "/tmp/edid.BIN"},
             Case{"/tmp/edid.bin", "BIN", "/tmp/edid.bin"},
             Case{"/tmp/v1.2/edid", "BIN",
                  "/tmp/v1.2/edid.BIN"},  // a dot of the folder does not count
             Case{"edid", "fw", "edid.fw"},
             Case{"/tmp/edid", "", "/tmp/edid"},
             Case{"/tmp/", "BIN", "/tmp/"},
         })
        EXPECT_EQ(WithDefaultExtension(c.path, c.extension), c.expected)
            << c.path << " + " << c.extension;
}

}  // namespace
}  // namespace mc
