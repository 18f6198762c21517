#pragma once
// What the link found out that the operator's notices leave out: which device a COM number
// opened, why a port did not open or a connect failed ("127.0.0.1:8000: connection
// refused"). The notices keep their own words; these go to whoever runs the program from a
// terminal and to the protocol log. Told on the user-interface thread only; each such thread
// has a listener of its own.

#include <functional>
#include <string>

namespace mc {

struct LinkNote {
    bool failure = false;  // the reason of a failed open or connect; else a plain fact
    std::string text;
};

using LinkNoteListener = std::function<void(const LinkNote&)>;

// Who hears the notes of this thread from now on; none (the default): nobody.
void SetLinkNoteListener(LinkNoteListener listener);
// A fact is told once while it holds: every page reopens its port, and "COM1 opened
// /dev/ttyUSB0" once is news, at each page change noise. A failure between does not tell it
// again: a page opening the port while the page before still holds it fails, briefly.
void NoteLink(bool failure, std::string text);

// "127.0.0.1:8000", "[::1]:8000".
std::string AddressText(const std::string& address, int port);
// A system error code as a reason: "connection refused".
std::string ErrorText(int error);

}  // namespace mc
