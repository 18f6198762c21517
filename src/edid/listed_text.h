#pragma once
// Lists in the texts people read: "a, b, c".

#include <string>
#include <vector>

namespace mc::edid {

// The items joined by `between`.
inline std::string Joined(const std::vector<std::string>& items, const char* between = ", ") {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : between) + item;
    return out;
}

// The text of each item, joined by ", ".
template <typename T, typename F>
std::string JoinedAs(const std::vector<T>& items, F text) {
    std::string out;
    for (const T& item : items) out += (out.empty() ? "" : ", ") + text(item);
    return out;
}

// The items joined by ", ", or `none` when there are none.
inline std::string Listed(const std::vector<std::string>& items, const char* none = "none") {
    return items.empty() ? none : Joined(items);
}

}  // namespace mc::edid
