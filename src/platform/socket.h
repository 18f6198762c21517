#pragma once
// Sockets whose readiness arrives as the owner window's own message: wParam the socket
// handle, lParam the event in its low word and the error code (0 = none) in its high word.
// Real implementations: non-blocking POSIX or Winsock sockets watched by the event loop
// (platform/system_network.h). Simulated: an in-process network reaching sim/ devices
// (src/sim).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace mc {

class Window;

// Socket event codes, as carried in the low word of lParam.
inline constexpr int kSocketRead = 1;
inline constexpr int kSocketWrite = 2;
inline constexpr int kSocketAccept = 8;
inline constexpr int kSocketConnect = 16;
inline constexpr int kSocketClose = 32;

using SocketHandle = std::uintptr_t;  // never 0 for a live socket

class TcpSocket {
public:
    virtual ~TcpSocket() = default;
    virtual SocketHandle Handle() const = 0;
    // Registers `owner` for `events` (kSocket* bits) with message `msg`; the socket is
    // non-blocking from then on. False when the registration fails.
    virtual bool AsyncSelect(Window& owner, MessageId msg, int events) = 0;
    // Starts a connect and returns at once; the outcome arrives as kSocketConnect (error in the
    // high word). Text that is neither a dotted IPv4 nor an IPv6 address fails that way
    // without any packet.
    virtual void Connect(const std::string& address, std::uint16_t port) = 0;
    // Bytes accepted, or -1.
    virtual int Send(std::span<const std::uint8_t> bytes) = 0;
    // Bytes read (at most bytes.size()), 0 when the peer has closed, -1 when none are waiting.
    virtual int Receive(std::span<std::uint8_t> bytes) = 0;
    virtual void Close() = 0;
};

class UdpSocket {
public:
    virtual ~UdpSocket() = default;
    virtual SocketHandle Handle() const = 0;
    // Binds with address reuse, so a simulated switcher on the same host can share the port.
    virtual bool Bind(const std::string& ipv4, std::uint16_t port) = 0;
    virtual bool EnableBroadcast() = 0;
    virtual bool AsyncSelect(Window& owner, MessageId msg, int events) = 0;
    virtual int SendTo(const std::string& ipv4, std::uint16_t port, std::span<const std::uint8_t> bytes) = 0;
    // Bytes of the next datagram (truncated to bytes.size()), or -1 when none is waiting.
    virtual int Receive(std::span<std::uint8_t> bytes) = 0;
    virtual void Close() = 0;
};

// The limited broadcast: every host of the LAN behind one interface.
inline constexpr char kLimitedBroadcast[] = "255.255.255.255";

// Creates sockets; null when the system cannot create one.
class Network {
public:
    virtual ~Network() = default;
    virtual std::unique_ptr<TcpSocket> CreateTcp() = 0;
    virtual std::unique_ptr<UdpSocket> CreateUdp() = 0;
    // Where a broadcast to every LAN goes, once a LAN: the limited broadcast alone, unless
    // the network knows its interfaces.
    virtual std::vector<std::string> BroadcastAddresses() const { return {kLimitedBroadcast}; }
};

// Strict dotted-quad parse ("192.168.0.100"); false for anything else, the empty text included.
bool ParseIpv4(const std::string& text, std::uint32_t& hostOrder);
// An IPv6 address in any of its text forms ("::1", "fe80::1").
bool IsIpv6(const std::string& text);

}  // namespace mc
