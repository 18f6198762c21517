/*
 * Carries a client's bytes to the device host and the host's replies back. Listen arms Accept,
 * Accept arms Read for the new socket, and Read queues a Send for each reply; Send lets the shaper
 * cut or hold the bytes, and Write queues the resulting pieces. These later steps run as loop
 * callbacks, when the connection may be gone, so they carry the generation they were queued under
 * and do nothing unless it still matches and a socket is open.
 */
#include "tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mc::simprog {

namespace {

constexpr std::string_view kLink = "tcp";

std::string AddressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

}  // namespace

TcpServer::~TcpServer() {
    if (connection_ >= 0) ::close(connection_);
    if (listener_ >= 0) ::close(listener_);
}

bool TcpServer::Listen(const sockaddr_in& address, std::string& error) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error = std::string("TCP socket: ") + std::strerror(errno);
        return false;
    }
    // Only lets us listen again at once after a restart; a live listener still refuses us.
    int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // On failure the socket stays in listener_, and the destructor closes it.
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errno == EADDRINUSE ? "TCP " + AddressText(address) + " is in use"
                                    : "TCP " + AddressText(address) + ": " + std::strerror(errno);
        return false;
    }
    if (::listen(listener_, 4) != 0) {
        error = "TCP " + AddressText(address) + ": " + std::strerror(errno);
        return false;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    loop_.Watch(listener_, [this] { Accept(); });
    return true;
}

void TcpServer::Accept() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (connection_ >= 0) Close("replaced by a new connection");
    connection_ = fd;
    // Close leaves this number alone, so queued callbacks test two things: connection_ < 0 catches
    // a closed connection, a changed number catches one already replaced.
    ++generation_;
    shaper_.Reset();
    // Stale writes return before counting themselves off, so a count left by the old connection
    // would never reach zero and would hold back a later hang-up.
    writesDue_ = 0;
    hangUpWhenSent_ = false;
    // Pieces of a split reply leave as written, not gathered while an acknowledgement waits.
    if (int on = 1; host_.Device().Faults().tcpSplitBytes > 0)
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    watch_ = loop_.Watch(fd, [this] { Read(); });
    host_.ConnectionOpened();
    log_.Event(loop_.NowUs(), kLink, "connection from " + AddressText(peer));
    if (host_.Device().ConnectionDropDue()) Close("dropped (fault)");
}

void TcpServer::Read() {
    std::uint8_t buffer[4096];
    ssize_t n = ::recv(connection_, buffer, sizeof buffer, 0);
    // Nothing to read after all, or a signal came first: the connection is still good. A result of
    // 0 below means the peer has closed its side.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        Close(n == 0 ? "closed by the program" : std::strerror(errno));
        return;
    }
    // One reading of the clock serves all replies of this read. With now = 1000000 and delays of
    // 20 and 50 ms, they are queued for 1020000 and 1050000 us, and a due drop is queued for
    // 1050000 too.
    const std::int64_t now = loop_.NowUs();
    int lastDelayMs = 0;
    for (sim::DeviceReply& reply : host_.Feed(now, kLink, std::span(buffer, static_cast<std::size_t>(n)), true)) {
        lastDelayMs = std::max(lastDelayMs, reply.delayMs);
        loop_.At(now + std::int64_t{reply.delayMs} * 1000,
                 [this, connection = generation_, bytes = std::move(reply.bytes)]() mutable { Send(connection, std::move(bytes)); });
    }
    if (!host_.Device().ConnectionDropDue()) return;
    // The replies already earned still go out; then the device hangs up.
    loop_.Unwatch(watch_);
    // Tells Close that the watch is already gone, so it does not remove it twice.
    watch_ = 0;
    loop_.At(now + std::int64_t{lastDelayMs} * 1000, [this, connection = generation_] {
        if (connection != generation_ || connection_ < 0) return;
        // A shaped reply may leave later than it was earned: hang up behind its last piece.
        if (writesDue_ > 0 || shaper_.Holding())
            hangUpWhenSent_ = true;
        else
            Close("dropped (fault)");
    });
}

void TcpServer::Send(std::uint64_t connection, std::vector<std::uint8_t> reply) {
    if (connection != generation_ || connection_ < 0) return;  // its connection has gone
    const sim::DeviceFaults& faults = host_.Device().Faults();
    const std::int64_t nowMs = loop_.NowUs() / 1000;
    Write(shaper_.Leave(faults, nowMs, std::move(reply)));
    // The shaper kept bytes back to join them with later ones; the timer lets them out if nothing
    // else has by then.
    if (!shaper_.Holding()) return;
    loop_.AfterMs(faults.tcpCoalesceMs, [this, connection, &faults] {
        if (connection == generation_ && connection_ >= 0) Write(shaper_.Release(faults, loop_.NowUs() / 1000));
    });
}

void TcpServer::Write(const std::vector<sim::TcpWrite>& writes) {
    // Counted before any piece is queued, so a hang-up that comes due between two pieces still
    // sees the rest.
    writesDue_ += static_cast<int>(writes.size());
    for (const sim::TcpWrite& w : writes)
        loop_.At(w.atMs * 1000, [this, connection = generation_, bytes = w.bytes] {
            if (connection != generation_ || connection_ < 0) return;
            --writesDue_;
            log_.Bytes(loop_.NowUs(), kLink, "tx frame", bytes);
            // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE that would end
            // the process. A short count also closes the connection, since the remainder is not
            // queued again.
            if (::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
                Close("send failed");
            else if (hangUpWhenSent_ && writesDue_ == 0 && !shaper_.Holding())
                Close("dropped (fault)");
        });
}

void TcpServer::Close(const char* why) {
    // Unwatch comes before close, because the system may give the same descriptor number to the
    // next socket.
    if (watch_ != 0) loop_.Unwatch(watch_);
    watch_ = 0;
    ::close(connection_);
    connection_ = -1;
    log_.Event(loop_.NowUs(), kLink, std::string("connection ") + why);
}

}  // namespace mc::simprog
