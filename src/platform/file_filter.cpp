/*
 * Turns a '|'-separated filter text into description and glob pairs, and those into the toolkit's
 * name filters. NameFilters runs the text through ParseFilterText and each pair through
 * NameFilter. Parsing works on views into the caller's text and copies only what a FileFilter
 * keeps. WithDefaultExtension stands apart and completes a chosen path.
 */
#include "platform/file_filter.h"

namespace mc {

namespace {

// The parts of `text` between separators; an empty text has none.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    if (text.empty()) return parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start));
        // A trailing separator still yields a last, empty part: "a;" gives "a" and "".
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<FileFilter> ParseFilterText(std::string_view text) {
    // Everything from the first "||" on is past the end.
    text = text.substr(0, text.find("||"));
    const std::vector<std::string_view> fields = Split(text, '|');
    std::vector<FileFilter> filters;
    // Fields are taken two by two, and a description left without a pattern is skipped: "A|*.a|B"
    // gives one filter.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        FileFilter filter{std::string(fields[i]), {}};
        for (std::string_view glob : Split(fields[i + 1], ';'))
            if (!Trimmed(glob).empty()) filter.globs.emplace_back(Trimmed(glob));
        if (!filter.globs.empty()) filters.push_back(std::move(filter));
    }
    return filters;
}

std::string NameFilter(const FileFilter& filter) {
    std::string out = filter.description + " (";
    for (std::size_t i = 0; i < filter.globs.size(); ++i) out += (i ? " " : "") + filter.globs[i];
    return out + ")";
}

std::vector<std::string> NameFilters(std::string_view text) {
    std::vector<std::string> out;
    for (const FileFilter& filter : ParseFilterText(text)) out.push_back(NameFilter(filter));
    return out;
}

std::string WithDefaultExtension(std::string path, std::string_view extension) {
    const std::size_t nameStart = path.find_last_of('/') + 1;  // npos + 1 == 0
    // The dot is looked for from the name on, so a dotted folder does not count: "/a.b/file" still
    // gets the extension. A path ending in '/' has no name to complete.
    if (extension.empty() || path.size() == nameStart ||
        path.find('.', nameStart) != std::string::npos)
        return path;
    return path + "." + std::string(extension);
}

}  // namespace mc
