#pragma once
// The file chooser's filter as the pages write it, in the old desktop form: pairs of
// description and pattern separated by '|' and ended by "||", a pattern holding one or more
// globs separated by ';' ("Binary file(*.BIN)|*.BIN||"). Toolkits want one name filter per
// pair instead ("Binary file(*.BIN) (*.BIN)").

#include <string>
#include <string_view>
#include <vector>

namespace mc {

struct FileFilter {
    std::string description;
    std::vector<std::string> globs;

    bool operator==(const FileFilter&) const = default;
};

// The pairs of `text`, in order. A missing "||" ends the text as well; a pair without
// globs is dropped, as it could match nothing.
std::vector<FileFilter> ParseFilterText(std::string_view text);

// "description (glob glob ...)", the name filter form of the toolkit.
std::string NameFilter(const FileFilter& filter);

// One name filter per pair of `text`.
std::vector<std::string> NameFilters(std::string_view text);

// `path` with ".extension" appended when its file name has no extension of its own, as the
// chooser completes a name typed without one. An empty extension leaves the path alone.
std::string WithDefaultExtension(std::string path, std::string_view extension);

}  // namespace mc
