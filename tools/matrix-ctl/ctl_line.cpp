/*
 * Splits a session line into words in one pass, tracking the open quote and whether a word has
 * begun.
 */
#include "ctl_line.h"

namespace mc::ctl {

std::optional<std::vector<std::string>> SplitLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char c : line) {
        if (quote) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            // Set at the quote itself, so that '' yields an empty word.
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '#' && !inWord && words.empty()) {
            // Only before the first word; later, # is an ordinary character.
            return words;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote) return std::nullopt;
    if (inWord) words.push_back(std::move(word));
    return words;
}

}  // namespace mc::ctl
