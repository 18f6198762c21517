#include "link/link_notes.h"

#include <cctype>
#include <system_error>

namespace mc {

namespace {

// One listener per user-interface thread: a server runs one program on each.
LinkNoteListener& Listener() {
    thread_local LinkNoteListener listener;
    return listener;
}

}  // namespace

void SetLinkNoteListener(LinkNoteListener listener) { Listener() = std::move(listener); }

void NoteLink(bool failure, std::string text) {
    if (Listener()) Listener()(LinkNote{failure, std::move(text)});
}

std::string AddressText(const std::string& address, int port) {
    const bool v6 = address.find(':') != std::string::npos;
    return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

std::string ErrorText(int error) {
    std::string text = std::generic_category().message(error);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace mc
