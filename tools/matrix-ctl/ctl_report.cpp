/*
 * Renders each fact as `"key": value` text as it is added, so Json only has to join the fields
 * behind the ok flag, in the order given.
 */
#include "ctl_report.h"

#include <cstdio>

namespace mc::ctl {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as control
        // characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void CtlReport::Raw(std::string_view key, std::string json) { fields_.push_back(JsonString(key) + ": " + json); }

std::string CtlReport::Json(bool ok) const {
    std::string text = std::string("{\"ok\": ") + (ok ? "true" : "false");
    for (const std::string& field : fields_) text += ", " + field;
    return text + "}";
}

}  // namespace mc::ctl
