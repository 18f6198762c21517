#pragma once
// What a command reports: plain lines for people, and the same facts as one JSON object for
// scripts ({"ok": true, ...}).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace mc::ctl {

// `text` as a JSON string, quotes included.
std::string JsonString(std::string_view text);

class CtlReport {
public:
    void Line(std::string text) { lines_.push_back(std::move(text)); }
    void Field(std::string_view key, std::string_view value) { Raw(key, JsonString(value)); }
    void Field(std::string_view key, int value) { Raw(key, std::to_string(value)); }
    void Field(std::string_view key, bool value) { Raw(key, value ? "true" : "false"); }
    // `json` is already JSON text (an array or object).
    void Raw(std::string_view key, std::string json);

    const std::vector<std::string>& Lines() const { return lines_; }
    // Where a long command shows its progress line: a terminal, else nowhere (nullptr).
    std::FILE* Progress() const { return progress_; }
    void SetProgress(std::FILE* terminal) { progress_ = terminal; }
    std::string Json(bool ok) const;

private:
    std::vector<std::string> lines_;
    std::vector<std::string> fields_;  // "key": value
    std::FILE* progress_ = nullptr;
};

}  // namespace mc::ctl
