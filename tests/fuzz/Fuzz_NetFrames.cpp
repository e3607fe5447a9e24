// Received network frames. The first input byte picks the path: even values
// feed the rest as a stream through a local socket pair into the stream
// reassembler, cut into pieces whose sizes come from the input (each piece
// is preceded by one size byte); odd values feed it as datagrams, each
// preceded by a 16-bit little-endian size, to the datagram cutter. Every
// message handed out must be one whole, valid frame.

#include "fuzz/Fuzz_Harness.h"

#include <cstdlib>
#include <vector>

#include "network/Network_Frame.h"
#include "network/Network_StreamReassembler.h"
#include "os/OS_Socket.h"

namespace {

void CheckMessage(const uint8_t* message) {
    const int32_t length = Network::GetFrameLength(message);
    if (!Network::IsValidFrameLength(length)) std::abort();
    // Touch the last byte: the buffer must hold what the header claims.
    volatile uint8_t sink = message[length - 1];
    (void)sink;
}

void FeedStream(const uint8_t* data, size_t size) {
    OS::SocketHandle pair[2];
    if (!OS::CreateStreamSocketPair(pair)) std::abort();
    OS::SetSocketNonBlocking(pair[0], true);
    bool ended = false;
    size_t position = 0;
    while (position < size && !ended) {
        const size_t piece = std::min<size_t>(size - position - 1, data[position] + 1u);
        ++position;
        if (piece > 0 && OS::SendOnSocket(pair[0], data + position, static_cast<int32_t>(piece)) != int32_t(piece))
            std::abort();
        position += piece;
        // Read until the piece is taken in, as the socket thread would.
        while (!ended && OS::GetPendingByteCount(pair[1]) > 0) {
            Network::MessageList messages;
            ended = Network::ReadStream(pair[1], messages);
            for (uint8_t* message : messages) CheckMessage(message);
            Network::ReleaseMessages(messages);
        }
    }
    Network::DropStreamReassembler(pair[1]);
    OS::CloseSocketHandle(pair[0]);
    OS::CloseSocketHandle(pair[1]);
}

void FeedDatagrams(const uint8_t* data, size_t size) {
    size_t position = 0;
    while (position + 2 <= size) {
        const size_t wanted = data[position] | (size_t(data[position + 1]) << 8);
        position += 2;
        const size_t piece = std::min(wanted, size - position);
        uint8_t* message = Network::CutDatagram(data + position, static_cast<int32_t>(piece));
        if (message) {
            if (Network::GetFrameLength(message) != int32_t(piece)) std::abort();
            CheckMessage(message);
        }
        Network::ReleaseMessageBuffer(message);
        position += piece;
    }
}

std::vector<uint8_t> Frame(int32_t type, size_t payload) {
    std::vector<uint8_t> bytes(payload + 8, uint8_t(type));
    Network::WriteFrame(bytes.data(), type, bytes.data() + 8, static_cast<int32_t>(payload));
    return bytes;
}

}  // namespace

void FuzzOne(const uint8_t* data, size_t size) {
    if (size < 1) return;
    if (data[0] & 1)
        FeedDatagrams(data + 1, size - 1);
    else
        FeedStream(data + 1, size - 1);
}

void FuzzWriteSeeds(Fuzz::Seeds& seeds) {
    const std::vector<std::vector<uint8_t>> frames = {Frame(0, 0), Frame(3, 5), Frame(17, 40), Frame(-1, 2)};
    // Streams: the frames back to back, in pieces of 1, 7 and 256 bytes.
    for (size_t pieceSize : {size_t(1), size_t(7), size_t(256)}) {
        std::vector<uint8_t> stream;
        for (const auto& frame : frames) stream.insert(stream.end(), frame.begin(), frame.end());
        std::vector<uint8_t> input = {0};
        for (size_t i = 0; i < stream.size(); i += pieceSize) {
            const size_t piece = std::min(pieceSize, stream.size() - i);
            input.push_back(static_cast<uint8_t>(piece - 1));
            input.insert(input.end(), stream.begin() + i, stream.begin() + i + piece);
        }
        seeds.Add("stream-pieces-" + std::to_string(pieceSize), input);
    }
    // Datagrams: each frame as one.
    std::vector<uint8_t> input = {1};
    for (const auto& frame : frames) {
        input.push_back(static_cast<uint8_t>(frame.size() & 0xFF));
        input.push_back(static_cast<uint8_t>(frame.size() >> 8));
        input.insert(input.end(), frame.begin(), frame.end());
    }
    seeds.Add("datagrams", input);
    uint8_t cap[4];
    Network::WriteLittleEndianInt32(cap, Network::MAX_FRAME_LENGTH);
    seeds.AddWord(cap, 4);
    uint8_t header[4];
    Network::WriteLittleEndianInt32(header, Network::FRAME_HEADER_SIZE);
    seeds.AddWord(header, 4);
}
