#include "link/link_notes.h"

#include <cctype>

#include "platform/system_error.h"

namespace mc {

namespace {

// One listener per user-interface thread: a server runs one program on each.
struct Hearer {
    LinkNoteListener listener;
    std::string lastFact;  // the fact told last
};

Hearer& ThisThreads() {
    thread_local Hearer hearer;
    return hearer;
}

}  // namespace

void SetLinkNoteListener(LinkNoteListener listener) { ThisThreads() = Hearer{std::move(listener), {}}; }

void NoteLink(bool failure, std::string text) {
    Hearer& hearer = ThisThreads();
    if (!failure) {
        if (text == hearer.lastFact) return;
        hearer.lastFact = text;
    }
    if (hearer.listener) hearer.listener(LinkNote{failure, std::move(text)});
}

std::string AddressText(const std::string& address, int port) {
    const bool v6 = address.find(':') != std::string::npos;
    return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

std::string ErrorText(int error) {
    std::string text = SystemErrorText(error);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace mc
