#pragma once

// The relay's wire format, shared by the daemon's relay and the game's relay
// transport. Layouts are in docs/relay-protocol.md. Pure byte work: no sockets.

#include <array>
#include <cstdint>
#include <optional>

#include "services/protocol/Bytes.h"
#include "services/protocol/Crypto.h"

namespace ta::services::relay {

constexpr std::uint8_t kProtocolVersion = 1;
constexpr std::size_t kAllocationIdSize = 16;
constexpr std::size_t kMacSize = kSha256Size;
constexpr std::size_t kMaxConnectionDataSize = 255;
constexpr std::size_t kDataHeaderSize = 5;
// Control messages travel reliably on this channel; peers must open at least one channel.
constexpr std::uint8_t kControlChannel = 0;
// Relay client ids: the host is always 0, clients count up from 1 within an allocation.
constexpr std::uint32_t kHostClientId = 0;
// Target id of a host's data message meant for every bound client.
constexpr std::uint32_t kAllClients = 0xFFFFFFFF;

enum class MessageType : std::uint8_t {
    Bind = 0x01,
    BindAccepted = 0x02,
    BindRefused = 0x03,
    ClientJoined = 0x04,
    ClientLeft = 0x05,
    HostLeft = 0x06,
    DropClient = 0x07,
    Data = 0x10,
};

enum class RefuseReason : std::uint8_t {
    Full = 1,
    AlreadyBound = 2,
    HostNotConnected = 3,
};

using AllocationIdBytes = std::array<std::uint8_t, kAllocationIdSize>;
using Mac = std::array<std::uint8_t, kMacSize>;

struct BindRequest {
    AllocationIdBytes allocationId{};
    Bytes connectionData;
    Bytes hostConnectionData;  // empty when the host binds
};

// Signs with the allocation key. Throws std::invalid_argument for connection data
// that the layout cannot carry (empty, or longer than kMaxConnectionDataSize).
Bytes EncodeBind(const BindRequest& request, ByteView key);

// A bind whose layout is sound; its MAC is not checked yet (the key depends on the id).
struct ParsedBind {
    BindRequest request;
    Mac mac{};
    Bytes signedPart;
};
std::optional<ParsedBind> DecodeBind(ByteView message);
bool VerifyBind(const ParsedBind& bind, ByteView key);

// Hello: a raw UDP datagram (not ENet) that a peer sends from its ENet socket before it connects: the
// magic, then its Bind. The relay gives an ENet connection slot only to a source whose hello verified,
// and answers a hello with nothing. The magic's first byte carries ENet's compressed-header flag, which
// the relay does not use, so a hello can never be taken for an ENet datagram.
constexpr std::array<std::uint8_t, 4> kHelloMagic = {0x54, 0x41, 0x52, 0x48};  // "TARH"
Bytes EncodeHello(const BindRequest& request, ByteView key);
bool IsHello(ByteView datagram);
// The bind inside a hello, its MAC not checked yet.
std::optional<ParsedBind> DecodeHello(ByteView datagram);

// Data: on the way to the relay the id names the target, on the way out the source.
void WriteDataHeader(std::uint8_t* out, std::uint32_t peerId);
Bytes EncodeData(std::uint32_t peerId, ByteView payload);
struct DataView {
    std::uint32_t peerId = 0;
    ByteView payload;
};
std::optional<DataView> DecodeData(ByteView message);

// Relay-to-peer notices. clientId is used by BindAccepted (the peer's own id),
// ClientJoined and ClientLeft; reason by BindRefused.
struct ControlMessage {
    MessageType type = MessageType::HostLeft;
    std::uint32_t clientId = 0;
    RefuseReason reason = RefuseReason::Full;

    bool operator==(const ControlMessage&) const = default;
};
Bytes EncodeControl(const ControlMessage& message);
std::optional<ControlMessage> DecodeControl(ByteView message);

// Host-to-relay: the relay is to cut off one of the host's own clients.
Bytes EncodeDropClient(std::uint32_t clientId);
std::optional<std::uint32_t> DecodeDropClient(ByteView message);

std::optional<MessageType> PeekType(ByteView message);

}  // namespace ta::services::relay
