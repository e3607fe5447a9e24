#pragma once
// IPv4 sockets for the network engine: streams and datagrams, binding,
// listening, accepting, connecting, sending and receiving, waiting on several
// sockets at once, and host-name look-ups. The engine names every endpoint by
// the 16-byte address record it stores (SocketAddress); only this file's
// implementation knows the platform's socket structures.

#include <cstddef>
#include <cstdint>
#include <string>

namespace OS {

using SocketHandle = int32_t;
constexpr SocketHandle INVALID_SOCKET_HANDLE = -1;

// The stored endpoint, packed explicitly: bytes 0-1 the family (little-endian,
// 2 for IPv4), 2-3 the port in network byte order, 4-7 the IPv4 address in
// network byte order, 8-15 zero.
struct SocketAddress {
    uint8_t bytes[16];
};
constexpr uint16_t ADDRESS_FAMILY_IPV4 = 2;

// IPv4 addresses travel through this API as numbers whose highest byte is the
// first of the dotted form: 127.0.0.1 is 0x7F000001.
constexpr uint32_t IPV4_ANY = 0;
constexpr uint32_t IPV4_NONE = 0xFFFFFFFFu;  // also 255.255.255.255
constexpr uint32_t IPV4_LOOPBACK = 0x7F000001u;

uint16_t GetAddressFamily(const SocketAddress& address);
uint16_t GetAddressPort(const SocketAddress& address);
uint32_t GetAddressIPv4(const SocketAddress& address);
// A cleared record of the IPv4 family with the given port and address.
SocketAddress MakeSocketAddress(uint32_t ipv4, uint16_t port);
void SetAddressPort(SocketAddress& address, uint16_t port);
void SetAddressIPv4(SocketAddress& address, uint32_t ipv4);

enum SocketKind : int32_t { SOCKET_KIND_STREAM = 1, SOCKET_KIND_DATAGRAM = 2 };

// Socket-level switches the engine sets. NoLinger is lingering switched off:
// a close returns at once and the system sends what is left.
enum class SocketOption { Broadcast, Debug, DontRoute, KeepAlive, ReuseAddress, NoDelay, NoLinger };

// The failure of the calling thread's last socket call, as far as the engine
// tells failures apart.
enum class SocketError { None, WouldBlock, InProgress, ConnectionReset, ConnectionAborted, Other };

// A new IPv4 socket of the kind (closed on exec); INVALID_SOCKET_HANDLE on failure.
SocketHandle CreateSocket(int32_t kind);
bool BindSocket(SocketHandle handle, const SocketAddress& address);
bool GetSocketLocalAddress(SocketHandle handle, SocketAddress& address);
bool CloseSocketHandle(SocketHandle handle);
// Ends both directions without releasing the descriptor: calls blocked on
// the socket in other threads return.
void ShutdownSocket(SocketHandle handle);
bool SetSocketOption(SocketHandle handle, SocketOption option, bool enabled);
bool SetSocketNonBlocking(SocketHandle handle, bool nonBlocking);
bool ListenOnSocket(SocketHandle handle, int32_t backlog);
// The longest accept queue the system grants (SOMAXCONN).
int32_t GetMaxListenBacklog();
// The accepted connection (non-blocking when asked; accepted sockets do not
// take the listener's mode) and its peer; INVALID_SOCKET_HANDLE on failure.
SocketHandle AcceptOnSocket(SocketHandle handle, SocketAddress& peer, bool nonBlocking);
// True when connected. A non-blocking connect that goes on in the background
// gives false with GetLastSocketError() == InProgress.
bool ConnectSocket(SocketHandle handle, const SocketAddress& address);

// Byte counts, 0 for an orderly end, -1 on failure (see GetLastSocketError).
// Sending never blocks, whatever the socket's mode (a full buffer fails with
// WouldBlock), and never raises a signal for a vanished peer.
int32_t ReceiveFromSocket(SocketHandle handle, void* buffer, int32_t size);
int32_t ReceiveDatagram(SocketHandle handle, void* buffer, int32_t size, SocketAddress& sender);
int32_t SendOnSocket(SocketHandle handle, const void* data, int32_t size);
int32_t SendDatagram(SocketHandle handle, const void* data, int32_t size, const SocketAddress& destination);

// Bytes that can be read at once (for a datagram socket, the size of the
// next datagram); -1 on failure.
int32_t GetPendingByteCount(SocketHandle handle);
bool IsListeningSocket(SocketHandle handle);
// True when a connected stream has ended with nothing left to read: reset,
// or closed by its peer before it sent a byte. Neither reads nor waits.
bool HasStreamEndedUnheard(SocketHandle handle);
// The socket's pending error (0 for none), cleared by reading it: how a
// background connect reports its outcome.
int32_t TakeSocketError(SocketHandle handle);
SocketError GetLastSocketError();

// One socket to wait on: what to watch for, and what was found. A socket that
// has ended or failed counts as readable and as writable, as a readiness test
// of the platform reports it.
struct SocketWatch {
    SocketHandle handle;
    bool watchRead, watchWrite, watchError;
    bool readable, writable, failed;
};
// Waits until one of the sockets is ready or the time-out (ms; negative
// waits without limit) passes. Gives the number of sockets found ready, 0 on
// time-out, -1 on failure.
int32_t WaitForSockets(SocketWatch* watches, size_t count, int32_t timeoutMs);
// One socket: true when it became readable (or writable) within the time-out.
bool WaitForSocket(SocketHandle handle, bool forWriting, int32_t timeoutMs);

// The machine's host name.
bool GetLocalHostName(std::string& name);
// The first IPv4 address of a host name or dotted address; false when none.
bool LookUpHostIPv4(const char* name, uint32_t& ipv4);
// A dotted address in the classic lenient forms ("127.1" included);
// IPV4_NONE when the text is not one.
uint32_t ParseDottedIPv4(const char* text);
std::string FormatDottedIPv4(uint32_t ipv4);

// A connected pair of local stream sockets; tests and fuzzing feed one end.
bool CreateStreamSocketPair(SocketHandle pair[2]);

}  // namespace OS
