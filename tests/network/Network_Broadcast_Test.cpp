// Broadcast discovery of the socket engine on loopback: the sender thread,
// its payload replacement, the discovery socket, and the engine manager.

#include <gtest/gtest.h>

#include "NetPeerProcess.h"
#include "NetworkTestSupport.h"
#include "network/Network_Kiv_Network_Manager.h"

namespace {

using namespace NetworkTest;
using Network::Kiv_Session;

constexpr uint32_t kLoopbackBroadcast = 0x7FFFFFFFu;  // 127.255.255.255

TEST(Broadcast, AddressClassesSetTheLastBytes) {
    const uint32_t local = 0xC0A80114u;  // 192.168.1.20
    const std::pair<int32_t, uint32_t> cases[] = {
        {1, 0xC0A801FFu}, {2, 0xC0A8FFFFu}, {3, 0xC0FFFFFFu}, {0, 0xFFFFFFFFu}, {7, 0xFFFFFFFFu}};
    for (const auto& [addressClass, expected] : cases)
        EXPECT_EQ(Kiv_Session::BroadcastIPv4(local, addressClass), expected) << addressClass;
}

// A socket bound to the loopback broadcast address hears exactly what is
// broadcast there.
class Listener {
public:
    Listener() : m_port(FreeDatagramPort()), m_handle(OS::CreateSocket(OS::SOCKET_KIND_DATAGRAM)) {
        EXPECT_TRUE(OS::BindSocket(m_handle, OS::MakeSocketAddress(kLoopbackBroadcast, m_port)));
    }
    ~Listener() { OS::CloseSocketHandle(m_handle); }
    uint16_t Port() const { return m_port; }
    // The next datagram within the bound, or empty.
    // The wait only guards against a hang.
    std::vector<uint8_t> Next(int32_t waitMs = 60000) {
        std::vector<uint8_t> bytes(2048);
        OS::SocketAddress from{};
        if (!OS::WaitForSocket(m_handle, false, waitMs)) return {};
        const int32_t got = OS::ReceiveDatagram(m_handle, bytes.data(), static_cast<int32_t>(bytes.size()), from);
        bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
        return bytes;
    }
    void Drain() {
        while (OS::WaitForSocket(m_handle, false, 0)) Next(0);
    }

private:
    uint16_t m_port;
    OS::SocketHandle m_handle;
};

TEST(Broadcast, SendsItsFrameAtTheIntervalUntilTheSessionCloses) {
    Listener listener;
    LoopbackSession session;
    session->SetBroadcastAddressSetting(Core::String("127.255.255.255"));
    session->SetBindAddressSetting(Core::String("127.0.0.1"));
    const std::string first = "first payload";
    ASSERT_TRUE(session->StartBroadcast(listener.Port(), 1, 250, 7, first.data(), static_cast<int32_t>(first.size()), 0));
    EXPECT_TRUE(session->IsBroadcasting());
    EXPECT_EQ(listener.Next(), Frame(7, first));
    // One broadcast per session; the first goes on.
    EXPECT_FALSE(session->StartBroadcast(listener.Port(), 1, 250, 8, "x", 1, 0));

    // About four a second at 250 ms: never more in the time the frames took
    // to come (a starved sender only sends fewer), and they keep coming (the
    // bound only guards against a hang). The time counts from before the
    // drain, so every frame counted was sent within it, however long the
    // test waited for a processor in between.
    const auto begin = std::chrono::steady_clock::now();
    listener.Drain();
    int frames = 0;
    while (frames < 5 && std::chrono::steady_clock::now() - begin < std::chrono::seconds(60))
        if (!listener.Next(100).empty()) ++frames;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_EQ(frames, 5);
    EXPECT_LE(frames, took / 0.25 + 2.0) << took << " s";

    // A shorter payload keeps the type; a longer one replaces the frame.
    ASSERT_TRUE(session->SetBroadcastData("ab", 2));
    ASSERT_TRUE(TestSupport::PollUntil([&] { return listener.Next() == Frame(7, "ab"); }, 120.0));
    const std::string longer(300, 'z');
    ASSERT_TRUE(session->SetBroadcastData(longer.data(), static_cast<int32_t>(longer.size())));
    ASSERT_TRUE(TestSupport::PollUntil([&] { return listener.Next() == Frame(7, longer); }, 120.0));

    ASSERT_TRUE(session->Close());
    EXPECT_FALSE(session->IsBroadcasting());
    EXPECT_FALSE(session->SetBroadcastData("ab", 2));
    listener.Drain();
    EXPECT_TRUE(listener.Next(600).empty());
}

TEST(Broadcast, TheDiscoverySocketHearsBroadcastsAsMessages) {
    const uint16_t port = FreeDatagramPort();
    LoopbackSession browser, host;
    browser->SetBroadcastAddressSetting(Core::String("127.255.255.255"));
    host->SetBroadcastAddressSetting(Core::String("127.255.255.255"));
    host->SetBindAddressSetting(Core::String("127.0.0.1"));
    ASSERT_TRUE(browser->OpenDiscoverySocket(port));
    // One browser per port.
    LoopbackSession second;
    second->SetBroadcastAddressSetting(Core::String("127.255.255.255"));
    EXPECT_FALSE(second->OpenDiscoverySocket(port));

    ASSERT_TRUE(host->StartBroadcast(port, 1, 50, 0, "hello", 5, 0));
    ASSERT_TRUE(browser.PumpUntil([&] { return browser.Count(Network::EVENT_MESSAGE_RECEIVED) > 0; }));
    const Seen seen = browser.Events().back();
    EXPECT_EQ(seen.socketId, Network::SOCKET_ID_DISCOVERY);
    EXPECT_EQ(seen.messageType, 0);
    EXPECT_EQ(seen.payload, "hello");
    EXPECT_EQ(seen.ipv4, OS::IPV4_LOOPBACK);

    EXPECT_TRUE(browser->StopDiscovery(true));
    EXPECT_FALSE(browser->StopDiscovery(false));
}

TEST(EngineManager, StartsOnceAndOwnsItsSessions) {
    Network::Kiv_Network_Manager manager;
    EXPECT_TRUE(manager.Startup());
    EXPECT_FALSE(manager.Startup());
    EXPECT_TRUE(manager.IsStarted());
    manager.SetSessionSettings(Core::String("127.0.0.1"), Core::String(), Core::String("127.0.0.1"));
    Kiv_Session* a = manager.CreateSession(Core::String("a"), Core::String(), false, nullptr, 0, false, 0, 0, 1);
    Kiv_Session* b = manager.CreateSession(Core::String("b"), Core::String(), false, nullptr, 0, false, 0, 0, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetLocalAddressText().ToStd(), "127.0.0.1");
    EXPECT_EQ(manager.GetSessionCount(), 2u);
    // A session closed elsewhere cannot be destroyed and stays listed.
    ASSERT_TRUE(b->Close());
    EXPECT_FALSE(manager.DestroySession(b));
    EXPECT_EQ(manager.GetSessionCount(), 2u);
    EXPECT_TRUE(manager.DestroySession(a));
    EXPECT_FALSE(manager.DestroySession(a));
    EXPECT_FALSE(manager.DestroySession(nullptr));
    manager.DestroyAllSessions();
    EXPECT_EQ(manager.GetSessionCount(), 0u);
}

}  // namespace
