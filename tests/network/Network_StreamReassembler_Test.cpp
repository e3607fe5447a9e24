/*
 * Tests the frame format, the cutting of single-frame datagrams, and the rebuilding of frames from
 * a socket byte stream. A frame is a little-endian 32-bit type followed by a little-endian 32-bit
 * total length, which counts the 8-byte header, and then the payload. Stream tests send bytes
 * through a StreamPair client and read them on the server, either with a StreamReassembler object
 * or with the handle-keyed ReadStream and DropStreamReassembler functions. A read returns false
 * while the stream goes on and true once it has ended. Every message it hands out must be freed
 * with ReleaseMessages or ReleaseMessageBuffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "NetworkTestSupport.h"
#include "network/Network_Frame.h"
#include "network/Network_StreamReassembler.h"

namespace {

using namespace NetworkTest;
using Network::MessageList;

// The copy length comes from the frame's own header, so the message must start with a whole
// header.
std::vector<uint8_t> Bytes(const uint8_t* message) {
    return std::vector<uint8_t>(message, message + Network::GetFrameLength(message));
}

// Each message is copied before ReleaseMessages frees the buffers, so callers compare plain byte
// vectors.
std::vector<std::vector<uint8_t>> Take(MessageList& messages) {
    std::vector<std::vector<uint8_t>> taken;
    for (uint8_t* message : messages) taken.push_back(Bytes(message));
    Network::ReleaseMessages(messages);
    return taken;
}

TEST(Frame, WritesTypeThenTotalLengthLittleEndian) {
    const std::vector<uint8_t> frame = Frame(0x01020304, "ab");
    // The type 0x01020304 is written low byte first. The length is 10: 8 header bytes plus 2
    // payload bytes.
    const std::vector<uint8_t> expected = {4, 3, 2, 1, 10, 0, 0, 0, 'a', 'b'};
    EXPECT_EQ(frame, expected);
    // MakeFrame returns null for a null payload with a nonzero length, for a negative length, and
    // for a length one past MAX_PAYLOAD_LENGTH.
    EXPECT_EQ(Network::MakeFrame(1, nullptr, 3), nullptr);
    EXPECT_EQ(Network::MakeFrame(1, "x", -1), nullptr);
    EXPECT_EQ(Network::MakeFrame(1, "x", Network::MAX_PAYLOAD_LENGTH + 1), nullptr);
    // A null payload of length 0 is accepted and gives a header-only frame of 8 bytes. The
    // negative type is kept unchanged.
    uint8_t* empty = Network::MakeFrame(-7, nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Network::GetFrameType(empty), -7);
    EXPECT_EQ(Network::GetFrameLength(empty), 8);
    Network::ReleaseMessageBuffer(empty);
}

// CutDatagram keeps a buffer only when its size is exactly the length in the header.
TEST(Frame, DatagramsHoldExactlyOneFrame) {
    const std::vector<uint8_t> good = Frame(3, "hello");
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> claimsMore = good;
    // The header now claims 40 bytes, but the buffer holds only 13 (8 + 5).
    Network::WriteLittleEndianInt32(claimsMore.data() + 4, 40);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool kept;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"shorter than a header", {1, 0, 0, 0, 8, 0, 0}, false},
        {"trailing byte", longer, false},
        {"length beyond the datagram", claimsMore, false},
        {"header only", Frame(9, ""), true},
        {"whole frame", good, true},
    };
    for (const Case& c : cases) {
        uint8_t* message = Network::CutDatagram(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(message != nullptr, c.kept) << c.name;
        if (message) {
            EXPECT_EQ(Bytes(message), c.bytes) << c.name;
        }
        Network::ReleaseMessageBuffer(message);
    }
}

// Three frames, one with an empty payload, split at every byte boundary of
// their concatenation: each split yields exactly those frames, in order, each
// once its last byte has arrived.
TEST(StreamReassembler, EverySplitYieldsTheFramesInOrder) {
    const std::vector<std::vector<uint8_t>> frames = {Frame(1, "first"), Frame(2, ""), Frame(-3, "the third one")};
    std::vector<uint8_t> stream;
    std::vector<size_t> ends;
    for (const auto& frame : frames) {
        stream.insert(stream.end(), frame.begin(), frame.end());
        ends.push_back(stream.size());
    }
    StreamPair pair;
    const OS::SocketHandle handle = pair.server->Handle();
    // Split runs from 1 to size - 1, so each send carries at least one byte.
    for (size_t split = 1; split < stream.size(); ++split) {
        SCOPED_TRACE(split);
        MessageList messages;
        ASSERT_TRUE(pair.client->SendAll(stream.data(), split));
        ASSERT_TRUE(pair.ServerHolds(static_cast<int32_t>(split)));
        // After only part of the stream has arrived, the read still returns false: a partial frame
        // does not end the stream.
        ASSERT_FALSE(Network::ReadStream(handle, messages));
        size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= split) ++whole;
        auto first = Take(messages);
        ASSERT_EQ(first.size(), whole);

        ASSERT_TRUE(pair.client->SendAll(stream.data() + split, stream.size() - split));
        ASSERT_TRUE(pair.ServerHolds(static_cast<int32_t>(stream.size() - split)));
        ASSERT_FALSE(Network::ReadStream(handle, messages));
        auto rest = Take(messages);
        first.insert(first.end(), rest.begin(), rest.end());
        EXPECT_EQ(first, frames);
    }
    // The reassembler behind ReadStream outlives each call for this handle, so it has to be
    // dropped explicitly.
    Network::DropStreamReassembler(handle);
}

TEST(StreamReassembler, CoalescedFramesArriveInOneRead) {
    const std::vector<std::vector<uint8_t>> frames = {Frame(7, "a"), Frame(8, ""), Frame(9, std::string(300, 'z'))};
    std::vector<uint8_t> stream;
    for (const auto& frame : frames) stream.insert(stream.end(), frame.begin(), frame.end());
    StreamPair pair;
    ASSERT_TRUE(pair.client->SendAll(stream));
    ASSERT_TRUE(pair.ServerHolds(static_cast<int32_t>(stream.size())));
    Network::StreamReassembler reassembler(pair.server->Handle());
    MessageList messages;
    EXPECT_FALSE(reassembler.Read(messages));
    EXPECT_EQ(Take(messages), frames);
    // Once every frame in the buffer is complete, no bytes stay held.
    EXPECT_EQ(reassembler.GetHeldByteCount(), 0u);
}

TEST(StreamReassembler, ThePartialNextFrameMovesToTheBufferStart) {
    const std::vector<uint8_t> first = Frame(1, "0123456789");
    const std::vector<uint8_t> second = Frame(2, "abcdef");
    std::vector<uint8_t> stream = first;
    stream.insert(stream.end(), second.begin(), second.begin() + 5);
    StreamPair pair;
    Network::StreamReassembler reassembler(pair.server->Handle());
    ASSERT_TRUE(pair.client->SendAll(stream));
    ASSERT_TRUE(pair.ServerHolds(static_cast<int32_t>(stream.size())));
    MessageList messages;
    EXPECT_FALSE(reassembler.Read(messages));
    EXPECT_EQ(Take(messages), std::vector<std::vector<uint8_t>>{first});
    // The 18-byte first frame is handed out, and the 5 leading bytes of the second frame are held
    // for the next read.
    EXPECT_EQ(reassembler.GetHeldByteCount(), 5u);
    ASSERT_TRUE(pair.client->SendAll(second.data() + 5, second.size() - 5));
    ASSERT_TRUE(pair.ServerHolds(static_cast<int32_t>(second.size() - 5)));
    EXPECT_FALSE(reassembler.Read(messages));
    EXPECT_EQ(Take(messages), std::vector<std::vector<uint8_t>>{second});
}

TEST(StreamReassembler, BrokenLengthsAndClosedPeersEndTheStream) {
    struct Case {
        const char* name;
        int32_t length;
    };
    // Lengths of 0 and 7 are shorter than the header, -1 is negative, and the last two exceed
    // MAX_FRAME_LENGTH.
    const Case cases[] = {{"zero", 0}, {"below the header", 7}, {"negative", -1}, {"largest int", 0x7FFFFFFF},
                          {"one past the cap", Network::MAX_FRAME_LENGTH + 1}};
    for (const Case& c : cases) {
        StreamPair pair;
        // A good frame first: it is still delivered.
        std::vector<uint8_t> stream = Frame(1, "ok");
        uint8_t header[8];
        Network::WriteLittleEndianInt32(header, 5);
        Network::WriteLittleEndianInt32(header + 4, c.length);
        stream.insert(stream.end(), header, header + 8);
        ASSERT_TRUE(pair.client->SendAll(stream));
        ASSERT_TRUE(pair.ServerHolds(static_cast<int32_t>(stream.size())));
        Network::StreamReassembler reassembler(pair.server->Handle());
        MessageList messages;
        // Read returns true for the broken header, yet the good frame before it is still handed
        // out in the same call.
        EXPECT_TRUE(reassembler.Read(messages)) << c.name;
        EXPECT_EQ(Take(messages), std::vector<std::vector<uint8_t>>{Frame(1, "ok")}) << c.name;
    }
    StreamPair closed;
    closed.client->Close();
    // This waits until the server socket is readable, so the read below sees the peer's close.
    ASSERT_TRUE(OS::WaitForSocket(closed.server->Handle(), false, 30000));
    MessageList messages;
    EXPECT_TRUE(Network::ReadStream(closed.server->Handle(), messages));
    EXPECT_TRUE(messages.empty());
    Network::DropStreamReassembler(closed.server->Handle());
}

TEST(StreamReassembler, AFrameAtTheCapIsDelivered) {
    StreamPair pair;
    const std::vector<uint8_t> big = Frame(4, std::string(Network::MAX_PAYLOAD_LENGTH, 'q'));
    // The writer runs on its own thread, so SendAll can block while the loop below reads the frame
    // piece by piece.
    std::thread writer([&] { EXPECT_TRUE(pair.client->SendAll(big)); });
    Network::StreamReassembler reassembler(pair.server->Handle());
    MessageList messages;
    while (messages.empty()) {
        ASSERT_TRUE(OS::WaitForSocket(pair.server->Handle(), false, 30000));
        ASSERT_FALSE(reassembler.Read(messages));
    }
    writer.join();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Bytes(messages[0]), big);
    Network::ReleaseMessages(messages);
    // Holding one frame at the cap needs no more room than that frame plus one READ_LIMIT.
    EXPECT_LE(reassembler.GetCapacity(),
              size_t(Network::MAX_FRAME_LENGTH) + size_t(Network::StreamReassembler::READ_LIMIT));
}

// 100,000 frames of 8 bytes: all arrive, in order, and the buffer stays
// bounded however much is waiting.
TEST(StreamReassembler, AFloodOfEmptyFramesIsReadInBoundedMemory) {
    constexpr int32_t kFrames = 100000;
    std::vector<uint8_t> flood(size_t(kFrames) * 8);
    // The type of frame i is i, so the type doubles as a sequence number when checking order.
    for (int32_t i = 0; i < kFrames; ++i) Network::WriteFrame(flood.data() + size_t(i) * 8, i, nullptr, 0);
    StreamPair pair;
    std::thread writer([&] { EXPECT_TRUE(pair.client->SendAll(flood)); });
    Network::StreamReassembler reassembler(pair.server->Handle());
    int32_t next = 0;
    size_t largest = 0;
    while (next < kFrames) {
        ASSERT_TRUE(OS::WaitForSocket(pair.server->Handle(), false, 30000));
        MessageList messages;
        ASSERT_FALSE(reassembler.Read(messages));
        for (uint8_t* message : messages) {
            ASSERT_EQ(Network::GetFrameType(message), next);
            ASSERT_EQ(Network::GetFrameLength(message), 8);
            ++next;
        }
        Network::ReleaseMessages(messages);
        // Capacity is sampled after each read, so a buffer that grew at any point would show up in
        // largest.
        largest = std::max(largest, reassembler.GetCapacity());
    }
    writer.join();
    // However large the backlog, the buffer never grows past one READ_LIMIT plus one header's
    // worth of leftover bytes.
    EXPECT_LE(largest, size_t(Network::StreamReassembler::READ_LIMIT) + 8);
}

TEST(StreamReassembler, ADroppedReassemblerForgetsItsBytes) {
    StreamPair pair;
    const OS::SocketHandle handle = pair.server->Handle();
    // The header claims 100 bytes, but only 10 are sent, so the reassembler holds an incomplete
    // frame.
    const std::vector<uint8_t> partial = {1, 0, 0, 0, 100, 0, 0, 0, 'x', 'y'};
    ASSERT_TRUE(pair.client->SendAll(partial));
    ASSERT_TRUE(pair.ServerHolds(static_cast<int32_t>(partial.size())));
    MessageList messages;
    ASSERT_FALSE(Network::ReadStream(handle, messages));
    EXPECT_TRUE(messages.empty());
    // The ReadStream call above created a reassembler for this handle, so dropping it lowers the
    // count by one.
    const size_t count = Network::GetStreamReassemblerCount();
    Network::DropStreamReassembler(handle);
    EXPECT_EQ(Network::GetStreamReassemblerCount(), count - 1);

    const std::vector<uint8_t> fresh = Frame(2, "clean");
    ASSERT_TRUE(pair.client->SendAll(fresh));
    ASSERT_TRUE(pair.ServerHolds(static_cast<int32_t>(fresh.size())));
    // The next ReadStream starts with an empty buffer. The fresh frame is parsed from its own
    // header, not appended after the stale 'x' and 'y'.
    ASSERT_FALSE(Network::ReadStream(handle, messages));
    EXPECT_EQ(Take(messages), std::vector<std::vector<uint8_t>>{fresh});
    Network::DropStreamReassembler(handle);
}

}  // namespace
