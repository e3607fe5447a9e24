/*
 * Wraps BSD sockets for IPv4 behind the engine's own types. A SocketAddress holds the family low
 * byte first in bytes 0–1, then the port in bytes 2–3 and the address in bytes 4–7, both most
 * significant byte first; ToPlatform and FromPlatform convert it to and from sockaddr_in. Handles
 * are plain descriptors created close-on-exec. Calls that a signal interrupts are retried, and
 * failures are left in errno for GetLastSocketError to classify. WaitForSockets maps poll results
 * onto SocketWatch flags.
 */
#include "os/OS_Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace OS {

namespace {

// The family is always set to AF_INET, whatever bytes 0–1 hold. Port and address are converted
// back to network order.
sockaddr_in ToPlatform(const SocketAddress& address) {
    sockaddr_in platform{};
    platform.sin_family = AF_INET;
    platform.sin_port = htons(GetAddressPort(address));
    platform.sin_addr.s_addr = htonl(GetAddressIPv4(address));
    return platform;
}

SocketAddress FromPlatform(const sockaddr_in& platform) {
    return MakeSocketAddress(ntohl(platform.sin_addr.s_addr), ntohs(platform.sin_port));
}

bool Interrupted() { return errno == EINTR; }

}  // namespace

uint16_t GetAddressFamily(const SocketAddress& address) {
    // The family is read low byte first, so bytes 0x02, 0x00 read as 2.
    return static_cast<uint16_t>(address.bytes[0] | (address.bytes[1] << 8));
}

// The port is read high byte first, so bytes 0x1F, 0x90 give 8080.
uint16_t GetAddressPort(const SocketAddress& address) {
    return static_cast<uint16_t>((address.bytes[2] << 8) | address.bytes[3]);
}

uint32_t GetAddressIPv4(const SocketAddress& address) {
    return (uint32_t(address.bytes[4]) << 24) | (uint32_t(address.bytes[5]) << 16) | (uint32_t(address.bytes[6]) << 8) |
           uint32_t(address.bytes[7]);
}

SocketAddress MakeSocketAddress(uint32_t ipv4, uint16_t port) {
    // Value-initialized, so any bytes the setters below do not write are zero.
    SocketAddress address{};
    address.bytes[0] = static_cast<uint8_t>(ADDRESS_FAMILY_IPV4 & 0xFF);
    address.bytes[1] = static_cast<uint8_t>(ADDRESS_FAMILY_IPV4 >> 8);
    SetAddressPort(address, port);
    SetAddressIPv4(address, ipv4);
    return address;
}

void SetAddressPort(SocketAddress& address, uint16_t port) {
    address.bytes[2] = static_cast<uint8_t>(port >> 8);
    address.bytes[3] = static_cast<uint8_t>(port & 0xFF);
}

void SetAddressIPv4(SocketAddress& address, uint32_t ipv4) {
    address.bytes[4] = static_cast<uint8_t>(ipv4 >> 24);
    address.bytes[5] = static_cast<uint8_t>(ipv4 >> 16);
    address.bytes[6] = static_cast<uint8_t>(ipv4 >> 8);
    address.bytes[7] = static_cast<uint8_t>(ipv4);
}

// Only the two engine kinds are accepted. Any other kind fails with errno set to EINVAL, which
// GetLastSocketError reports as Other.
SocketHandle CreateSocket(int32_t kind) {
    int type;
    if (kind == SOCKET_KIND_STREAM) {
        type = SOCK_STREAM;
    } else if (kind == SOCKET_KIND_DATAGRAM) {
        type = SOCK_DGRAM;
    } else {
        errno = EINVAL;
        return INVALID_SOCKET_HANDLE;
    }
    // With SOCK_CLOEXEC, programs started by exec do not inherit the descriptor.
    int handle = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    return handle < 0 ? INVALID_SOCKET_HANDLE : handle;
}

bool BindSocket(SocketHandle handle, const SocketAddress& address) {
    sockaddr_in platform = ToPlatform(address);
    return ::bind(handle, reinterpret_cast<const sockaddr*>(&platform), sizeof(platform)) == 0;
}

bool GetSocketLocalAddress(SocketHandle handle, SocketAddress& address) {
    sockaddr_in platform{};
    socklen_t length = sizeof(platform);
    // Fails for a socket whose local address is not IPv4, such as either end of
    // CreateStreamSocketPair (AF_UNIX).
    if (::getsockname(handle, reinterpret_cast<sockaddr*>(&platform), &length) != 0 || platform.sin_family != AF_INET)
        return false;
    address = FromPlatform(platform);
    return true;
}

bool CloseSocketHandle(SocketHandle handle) {
    // A negative handle is refused without a system call.
    if (handle < 0) return false;
    // On Linux the descriptor is released even when close reports EINTR;
    // closing again could hit a descriptor that another thread just got.
    return ::close(handle) == 0 || errno == EINTR;
}

void ShutdownSocket(SocketHandle handle) {
    // Both directions are shut, so the peer sees the stream end. The descriptor itself stays open
    // until CloseSocketHandle is called.
    if (handle >= 0) ::shutdown(handle, SHUT_RDWR);
}

bool SetSocketOption(SocketHandle handle, SocketOption option, bool enabled) {
    int value = enabled ? 1 : 0;
    switch (option) {
        case SocketOption::Broadcast:
            return ::setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &value, sizeof(value)) == 0;
        case SocketOption::Debug:
            // Needs privileges on Linux; asking without them is not a failure
            // of the socket.
            return ::setsockopt(handle, SOL_SOCKET, SO_DEBUG, &value, sizeof(value)) == 0 || errno == EACCES;
        case SocketOption::DontRoute:
            return ::setsockopt(handle, SOL_SOCKET, SO_DONTROUTE, &value, sizeof(value)) == 0;
        case SocketOption::KeepAlive:
            return ::setsockopt(handle, SOL_SOCKET, SO_KEEPALIVE, &value, sizeof(value)) == 0;
        case SocketOption::ReuseAddress:
            return ::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &value, sizeof(value)) == 0;
        case SocketOption::NoDelay:
            return ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &value, sizeof(value)) == 0;
        // The flag is inverted. Enabling NoLinger turns SO_LINGER off, so close returns at once
        // and queued data is still sent. Disabling it sets a zero linger, so close resets the
        // connection.
        case SocketOption::NoLinger: {
            linger off{};
            off.l_onoff = enabled ? 0 : 1;
            off.l_linger = 0;
            return ::setsockopt(handle, SOL_SOCKET, SO_LINGER, &off, sizeof(off)) == 0;
        }
    }
    // Reached only for a value outside the listed options.
    return false;
}

bool SetSocketNonBlocking(SocketHandle handle, bool nonBlocking) {
    // The current flags are read first so that only O_NONBLOCK changes.
    int flags = ::fcntl(handle, F_GETFL, 0);
    if (flags < 0) return false;
    flags = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(handle, F_SETFL, flags) == 0;
}

bool ListenOnSocket(SocketHandle handle, int32_t backlog) { return ::listen(handle, backlog) == 0; }

int32_t GetMaxListenBacklog() { return SOMAXCONN; }

SocketHandle AcceptOnSocket(SocketHandle handle, SocketAddress& peer, bool nonBlocking) {
    sockaddr_in platform{};
    socklen_t length = sizeof(platform);
    int accepted;
    do {
        // accept4 sets close-on-exec, and non-blocking when asked, on the new descriptor in the
        // same call. The peer is written only when a connection was accepted.
        accepted = ::accept4(handle, reinterpret_cast<sockaddr*>(&platform), &length,
                             SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0));
    } while (accepted < 0 && Interrupted());
    if (accepted < 0) return INVALID_SOCKET_HANDLE;
    peer = FromPlatform(platform);
    return accepted;
}

bool ConnectSocket(SocketHandle handle, const SocketAddress& address) {
    sockaddr_in platform = ToPlatform(address);
    return ::connect(handle, reinterpret_cast<const sockaddr*>(&platform), sizeof(platform)) == 0;
}

// Returns the byte count, 0 when the peer has closed the stream, or -1 with errno set.
int32_t ReceiveFromSocket(SocketHandle handle, void* buffer, int32_t size) {
    ssize_t count;
    do {
        count = ::recv(handle, buffer, static_cast<size_t>(size), 0);
    } while (count < 0 && Interrupted());
    return static_cast<int32_t>(count);
}

int32_t ReceiveDatagram(SocketHandle handle, void* buffer, int32_t size, SocketAddress& sender) {
    sockaddr_in platform{};
    socklen_t length = sizeof(platform);
    ssize_t count;
    do {
        count = ::recvfrom(handle, buffer, static_cast<size_t>(size), 0, reinterpret_cast<sockaddr*>(&platform),
                           &length);
    } while (count < 0 && Interrupted());
    // The sender is written only on success and is left as it was on failure.
    if (count >= 0) sender = FromPlatform(platform);
    return static_cast<int32_t>(count);
}

int32_t SendOnSocket(SocketHandle handle, const void* data, int32_t size) {
    ssize_t count;
    do {
        // MSG_DONTWAIT makes this send non-blocking even on a blocking socket, so a full buffer
        // gives -1 with EAGAIN (WouldBlock). MSG_NOSIGNAL turns a closed peer into EPIPE instead
        // of SIGPIPE.
        count = ::send(handle, data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (count < 0 && Interrupted());
    return static_cast<int32_t>(count);
}

int32_t SendDatagram(SocketHandle handle, const void* data, int32_t size, const SocketAddress& destination) {
    sockaddr_in platform = ToPlatform(destination);
    ssize_t count;
    do {
        count = ::sendto(handle, data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT,
                         reinterpret_cast<const sockaddr*>(&platform), sizeof(platform));
    } while (count < 0 && Interrupted());
    return static_cast<int32_t>(count);
}

int32_t GetPendingByteCount(SocketHandle handle) {
    int count = 0;
    if (::ioctl(handle, FIONREAD, &count) != 0) return -1;
    return count;
}

bool IsListeningSocket(SocketHandle handle) {
    int listening = 0;
    socklen_t length = sizeof(listening);
    // SO_ACCEPTCONN is nonzero once listen has succeeded on the socket.
    return ::getsockopt(handle, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening != 0;
}

// Peeks at one byte without waiting. A return of 0 means the peer closed in order, and a reset,
// abort or broken pipe also counts as ended. A pending byte or an empty queue (EAGAIN) gives
// false, and any peeked byte stays queued.
bool HasStreamEndedUnheard(SocketHandle handle) {
    char byte = 0;
    ssize_t count;
    do {
        count = ::recv(handle, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (count < 0 && Interrupted());
    if (count == 0) return true;
    return count < 0 && (errno == ECONNRESET || errno == ECONNABORTED || errno == EPIPE);
}

int32_t TakeSocketError(SocketHandle handle) {
    int error = 0;
    socklen_t length = sizeof(error);
    // Reading SO_ERROR clears the pending error, so a second call returns 0. When getsockopt
    // itself fails, errno is returned, or -1 when errno is zero.
    if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno ? errno : -1;
    return error;
}

// Reads errno, so it has to be called right after the failing call, before anything else can
// change errno.
SocketError GetLastSocketError() {
    switch (errno) {
        case 0:
            return SocketError::None;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
            return SocketError::WouldBlock;
        // EINPROGRESS is a non-blocking connect still under way; EALREADY is a repeated connect
        // while one is still under way.
        case EINPROGRESS:
        case EALREADY:
            return SocketError::InProgress;
        case ECONNRESET:
            return SocketError::ConnectionReset;
        case ECONNABORTED:
            return SocketError::ConnectionAborted;
        default:
            return SocketError::Other;
    }
}

int32_t WaitForSockets(SocketWatch* watches, size_t count, int32_t timeoutMs) {
    // The result flags are cleared before polling, so every watch reports only what this wait
    // found.
    std::vector<pollfd> polls(count);
    for (size_t i = 0; i < count; ++i) {
        short events = 0;
        if (watches[i].watchRead) events |= POLLIN;
        if (watches[i].watchWrite) events |= POLLOUT;
        // POLLPRI reports urgent (out-of-band) data.
        if (watches[i].watchError) events |= POLLPRI;
        polls[i].fd = watches[i].handle;
        polls[i].events = events;
        polls[i].revents = 0;
        watches[i].readable = watches[i].writable = watches[i].failed = false;
    }
    // Any negative timeout waits without limit.
    int result = ::poll(polls.data(), polls.size(), timeoutMs < 0 ? -1 : timeoutMs);
    // An interrupted poll counts as a timeout and returns 0 with every flag false; other poll
    // errors return -1.
    if (result <= 0) return result < 0 && Interrupted() ? 0 : result;
    for (size_t i = 0; i < count; ++i) {
        const short found = polls[i].revents;
        // As a readiness test of the platform reports them: an ended or
        // failed socket is readable (a read tells why) and writable.
        const bool ended = (found & (POLLHUP | POLLERR)) != 0;
        watches[i].readable = watches[i].watchRead && ((found & POLLIN) || ended);
        watches[i].writable = watches[i].watchWrite && ((found & POLLOUT) || ended);
        // The error watch fires on urgent data or POLLERR but not on a hang-up alone.
        watches[i].failed = watches[i].watchError && ((found & POLLPRI) || (found & POLLERR));
    }
    return result;
}

bool WaitForSocket(SocketHandle handle, bool forWriting, int32_t timeoutMs) {
    SocketWatch watch{handle, !forWriting, forWriting, false, false, false, false};
    // True only when poll reported the asked direction before the timeout ran out.
    return WaitForSockets(&watch, 1, timeoutMs) > 0 && (forWriting ? watch.writable : watch.readable);
}

bool GetLocalHostName(std::string& name) {
    char buffer[256] = {};
    // One byte is held back and the buffer starts zeroed, so the name is terminated even if
    // gethostname truncates it without a terminator.
    if (::gethostname(buffer, sizeof(buffer) - 1) != 0) return false;
    name = buffer;
    return true;
}

bool LookUpHostIPv4(const char* name, uint32_t& ipv4) {
    if (!name) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // Only IPv4 results are asked for. The first usable one in getaddrinfo's order is taken and
    // returned in host byte order.
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
            ok = true;
            break;
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

uint32_t ParseDottedIPv4(const char* text) {
    if (!text) return IPV4_NONE;
    in_addr parsed{};
    // inet_aton also accepts shorthand forms such as "127.1" and hexadecimal or octal parts.
    if (::inet_aton(text, &parsed) == 0) return IPV4_NONE;
    return ntohl(parsed.s_addr);
}

std::string FormatDottedIPv4(uint32_t ipv4) {
    in_addr address{};
    address.s_addr = htonl(ipv4);
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address, text, sizeof(text))) return std::string();
    return text;
}

bool CreateStreamSocketPair(SocketHandle pair[2]) {
    int handles[2];
    // A connected local (AF_UNIX) pair: each end reads what the other sends. These handles have no
    // IPv4 address.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, handles) != 0) return false;
    pair[0] = handles[0];
    pair[1] = handles[1];
    return true;
}

}  // namespace OS
