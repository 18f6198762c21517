#pragma once
// The program's text is UTF-8; the wide Windows calls take and give UTF-16.

#include <string>
#include <string_view>

namespace mc {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace mc
