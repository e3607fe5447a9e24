/*
 * Checks the engine's address value and its socket entry against the platform's loopback. It
 * covers how a name and a port become an IPv4 number, a port and a kept text, and how the sixteen
 * stored bytes are laid out. It also covers what Equals compares, and how a socket entry opens,
 * binds, grows its buffers and counts its users. Each test builds its own objects and closes the
 * handles it opens.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "network/Network_Address.h"
#include "network/Network_Socket.h"
#include "pal/PAL_ThreadManager.h"

namespace {

using Network::Address;

// One row per name and port: ipv4 and expectedPort are what the address should read back, and text
// is the name as kept, empty for a null name.
TEST(Address, ResolvesNamesAndPorts) {
    struct Case {
        const char* name;
        int32_t port;
        uint32_t ipv4;
        uint16_t expectedPort;
        const char* text;
    };
    // Worked case: 40000 is 0x9C40, whose low 16 bits read signed are -25536, so the stored port
    // is 0; 65536 + 3000 keeps only its low 16 bits, 3000.
    const Case cases[] = {
        {"127.0.0.1", 3000, 0x7F000001u, 3000, "127.0.0.1"},
        {nullptr, 0, 0, 0, ""},
        // The port's low 16 bits read as a signed number: 32768..65535 give 0.
        {"127.0.0.1", 40000, 0x7F000001u, 0, "127.0.0.1"},
        {"127.0.0.1", 32767, 0x7F000001u, 32767, "127.0.0.1"},
        {"127.0.0.1", -5, 0x7F000001u, 0, "127.0.0.1"},
        {"127.0.0.1", 65536 + 3000, 0x7F000001u, 3000, "127.0.0.1"},
        // The lenient dotted forms of the platform.
        {"127.1", 80, 0x7F000001u, 80, "127.1"},
    };
    for (const Case& c : cases) {
        Address address(c.name, c.port);
        EXPECT_EQ(address.GetIPv4(), c.ipv4) << (c.name ? c.name : "(null)") << ":" << c.port;
        EXPECT_EQ(address.GetPort(), c.expectedPort) << (c.name ? c.name : "(null)") << ":" << c.port;
        EXPECT_EQ(std::string(address.GetText().ToStd()), c.text);
        // Every row, the null name included, gives family 2, the platform's IPv4 family.
        EXPECT_EQ(OS::GetAddressFamily(address.GetSocketAddress()), 2);
    }
}

TEST(Address, HostNameGivesItsFirstAddressAndKeepsTheName) {
    Address address("localhost", 1234);
    EXPECT_EQ(address.GetIPv4() >> 24, 127u);
    EXPECT_EQ(address.GetPort(), 1234);
    EXPECT_EQ(address.GetText().ToStd(), "localhost");
}

TEST(Address, ResolvingWithoutANameKeepsTheText) {
    Address address("127.0.0.1", 3000);
    // A null name clears the IPv4 number to 0 and still sets the new port, but the text from the
    // constructor stays.
    Network::ResolveAddress(nullptr, 25, address);
    EXPECT_EQ(address.GetIPv4(), 0u);
    EXPECT_EQ(address.GetPort(), 25);
    EXPECT_EQ(address.GetText().ToStd(), "127.0.0.1");
}

TEST(Address, SixteenBytesArePackedInTheStoredLayout) {
    const Address address("127.0.0.1", 3000);
    const uint8_t expected[16] = {2, 0, 0x0B, 0xB8, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(address.GetSocketAddress().bytes, expected, 16), 0);
    const Address any;
    const uint8_t anyBytes[16] = {2, 0};
    EXPECT_EQ(std::memcmp(any.GetSocketAddress().bytes, anyBytes, 16), 0);
}

TEST(Address, EqualsComparesPortAndAddressOnly) {
    Address a("127.0.0.1", 3000);
    Address b("127.0.0.1", 3000);
    b.SetText(Core::String("another name"));
    // The text is left out of Equals, yet a copy and Assign carry it, as the checks below show.
    EXPECT_TRUE(a.Equals(b));
    Address otherPort("127.0.0.1", 3001);
    EXPECT_FALSE(a.Equals(otherPort));
    Address otherHost("127.0.0.2", 3000);
    EXPECT_FALSE(a.Equals(otherHost));

    Address copy(b);
    EXPECT_EQ(copy.GetText().ToStd(), "another name");
    Address assigned;
    assigned.Assign(a);
    EXPECT_EQ(assigned.GetText().ToStd(), "127.0.0.1");
    EXPECT_TRUE(assigned.Equals(a));
}

TEST(Socket, OpenHandleBindsOnceAndReadsBackItsAddress) {
    Network::Socket entry;
    // Port 0 lets the system choose, so the bound port is read back from the handle and must be
    // nonzero.
    ASSERT_TRUE(entry.OpenHandle(Network::SOCKET_TYPE_DATAGRAM, Address("127.0.0.1", 0)));
    const OS::SocketHandle handle = entry.handle;
    EXPECT_EQ(entry.type, Network::SOCKET_TYPE_DATAGRAM);
    EXPECT_EQ(entry.localAddress.GetIPv4(), 0x7F000001u);
    EXPECT_NE(entry.localAddress.GetPort(), 0);
    EXPECT_EQ(entry.localAddress.GetText().ToStd(), "127.0.0.1");
    // Opening again changes nothing and succeeds.
    EXPECT_TRUE(entry.OpenHandle(Network::SOCKET_TYPE_STREAM, Address("127.0.0.1", 0)));
    EXPECT_EQ(entry.handle, handle);
    EXPECT_EQ(entry.type, Network::SOCKET_TYPE_DATAGRAM);
    EXPECT_TRUE(entry.ApplyOptions(Network::OPTIONS_DISCOVERY | Network::OPTION_LINGER));
    // Closing returns the entry to an invalid handle and no type.
    EXPECT_TRUE(entry.CloseHandle());
    EXPECT_EQ(entry.handle, OS::INVALID_SOCKET_HANDLE);
    EXPECT_EQ(entry.type, Network::SOCKET_TYPE_NONE);
}

TEST(Socket, BindingATakenAddressFails) {
    Network::Socket first, second;
    ASSERT_TRUE(first.OpenHandle(Network::SOCKET_TYPE_STREAM, Address("127.0.0.1", 0)));
    // The first entry still holds this exact address and port, so the second bind fails and leaves
    // no handle behind.
    EXPECT_FALSE(second.OpenHandle(Network::SOCKET_TYPE_STREAM, first.localAddress));
    EXPECT_EQ(second.handle, OS::INVALID_SOCKET_HANDLE);
    first.CloseHandle();
}

TEST(Socket, BuffersGrowDiscardingAndNeverShrink) {
    Network::Socket entry;
    for (int32_t which : {Network::BUFFER_RECEIVE, Network::BUFFER_SEND}) {
        ASSERT_TRUE(entry.EnsureBuffer(64, which));
        // References to the entry's own fields follow the buffer and capacity as EnsureBuffer
        // changes them.
        uint8_t*& buffer = which == Network::BUFFER_RECEIVE ? entry.receiveBuffer : entry.sendBuffer;
        const uint32_t& capacity = which == Network::BUFFER_RECEIVE ? entry.receiveCapacity : entry.sendCapacity;
        uint8_t* first = buffer;
        EXPECT_EQ(capacity, 64u);
        ASSERT_TRUE(entry.EnsureBuffer(16, which));
        // Asking for less than the capacity keeps the same block and size.
        EXPECT_EQ(buffer, first);
        EXPECT_EQ(capacity, 64u);
        // Growth gives exactly the size asked for, 100, not a multiple of 64.
        ASSERT_TRUE(entry.EnsureBuffer(100, which));
        EXPECT_EQ(capacity, 100u);
    }
}

TEST(Socket, ThinCallsRefuseWithoutHandleOrBuffer) {
    Network::Socket entry;
    uint8_t byte = 0;
    // With no handle open, each thin call answers -1.
    EXPECT_EQ(entry.ReceiveBytes(&byte, 1), -1);
    EXPECT_EQ(entry.SendBytes(&byte, 1), -1);
    EXPECT_EQ(entry.SendBytesTo(&byte, 1, Address("127.0.0.1", 9)), -1);
    ASSERT_TRUE(entry.OpenHandle(Network::SOCKET_TYPE_DATAGRAM, Address("127.0.0.1", 0)));
    // Once open, a null buffer or a zero length is still refused with -1.
    EXPECT_EQ(entry.ReceiveBytes(nullptr, 1), -1);
    EXPECT_EQ(entry.ReceiveBytes(&byte, 0), -1);
    EXPECT_EQ(entry.SendBytes(&byte, 0), -1);
    EXPECT_EQ(entry.SendBytesTo(nullptr, 1, Address("127.0.0.1", 9)), -1);
    entry.CloseHandle();
}

TEST(Socket, UseCountFollowsAddAndRelease) {
    PAL::ThreadManager threads;
    Network::Socket entry;
    // The mutexes must exist before any SocketUse can count on the entry.
    ASSERT_TRUE(entry.CreateMutexes(threads));
    {
        // Each SocketUse adds one use while it lives and gives it back at the end of the scope, so
        // two give 2 and then 0.
        Network::SocketUse a(&entry, &threads);
        Network::SocketUse b(&entry, &threads);
        EXPECT_EQ(entry.GetUseCount(), 2);
    }
    EXPECT_EQ(entry.GetUseCount(), 0);
    entry.DestroyMutexes(threads);
}

}  // namespace
