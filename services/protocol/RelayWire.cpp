/*
 * Turns relay messages into bytes and back, keeping no state between calls. A bind ends in an HMAC
 * over all the bytes before it, and a hello is the same bind behind a four-byte magic. Decoding
 * and checking are separate steps: DecodeBind only establishes the layout, then the caller finds
 * the key by the allocation id inside and passes both to VerifyBind. The decoders answer nothing
 * for a malformed message, while EncodeBind and EncodeControl throw on input their layout cannot
 * carry.
 */
#include "services/protocol/RelayWire.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace ta::services::relay {
namespace {

// Keeps a MAC made with an allocation key from being taken for any other use of that key.
constexpr std::string_view kBindDomain = "tankarena-relay-bind-v1";

// Signer and verifier both come through here, so the domain text always precedes the signed bytes.
// A changed text makes binds from peers that still use the old one fail.
Mac SignBind(ByteView signedPart, ByteView key) {
    Bytes input(kBindDomain.begin(), kBindDomain.end());
    input.insert(input.end(), signedPart.begin(), signedPart.end());
    return HmacSha256(key, input);
}

// Little-endian whatever the machine's byte order: 0x01020304 goes out as 04 03 02 01. Four bytes
// are written unchecked, so the caller provides the room.
void PutU32(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

// Each byte is widened before its shift; as a plain uint8_t it would promote to signed int, and a
// top byte of 0x80 or more would land in the sign bit.
std::uint32_t GetU32(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

bool IsControl(MessageType type) {
    switch (type) {
        case MessageType::BindAccepted:
        case MessageType::BindRefused:
        case MessageType::ClientJoined:
        case MessageType::ClientLeft:
        case MessageType::HostLeft:
            return true;
        default:
            return false;
    }
}

// The whole message with its type byte: 1 + 1 with a reason, 1 alone, 1 + 4 with a client id. The
// default also answers for types that are no control message, so callers test IsControl first.
std::size_t ControlSize(MessageType type) {
    switch (type) {
        case MessageType::BindRefused:
            return 2;
        case MessageType::HostLeft:
            return 1;
        default:
            return 5;
    }
}

}  // namespace

Bytes EncodeBind(const BindRequest& request, ByteView key) {
    const auto tooLong = [](const Bytes& b) { return b.size() > kMaxConnectionDataSize; };
    // Each length travels in a single byte, hence the upper limit. An empty hostConnectionData
    // passes, since that is how a host binds.
    if (request.connectionData.empty() || tooLong(request.connectionData) ||
        tooLong(request.hostConnectionData))
        throw std::invalid_argument("connection data must be 1 to 255 bytes");
    Bytes out;
    out.reserve(3 + kAllocationIdSize + request.connectionData.size() + request.hostConnectionData.size() +
                kMacSize);
    out.push_back(static_cast<std::uint8_t>(MessageType::Bind));
    out.push_back(kProtocolVersion);
    out.insert(out.end(), request.allocationId.begin(), request.allocationId.end());
    out.push_back(static_cast<std::uint8_t>(request.connectionData.size()));
    out.insert(out.end(), request.connectionData.begin(), request.connectionData.end());
    out.push_back(static_cast<std::uint8_t>(request.hostConnectionData.size()));
    out.insert(out.end(), request.hostConnectionData.begin(), request.hostConnectionData.end());
    // Signed before the MAC is appended, so it covers type, version, id and both lengths with
    // their data. A host's bind with 16 bytes of connection data comes to 2 + 16 + 1 + 16 + 1 + 0
    // + 32 = 68 bytes.
    const Mac mac = SignBind(out, key);
    out.insert(out.end(), mac.begin(), mac.end());
    return out;
}

std::optional<ParsedBind> DecodeBind(ByteView message) {
    constexpr std::size_t kFixed = 2 + kAllocationIdSize;
    // Two length bytes and the MAC on top of the fixed part give 18 + 1 + 1 + 32 = 52, which keeps
    // the reads up to the first length byte inside the message.
    if (message.size() < kFixed + 1 + 1 + kMacSize) return std::nullopt;
    if (message[0] != static_cast<std::uint8_t>(MessageType::Bind) || message[1] != kProtocolVersion)
        return std::nullopt;
    ParsedBind bind;
    std::copy_n(message.begin() + 2, kAllocationIdSize, bind.request.allocationId.begin());
    std::size_t at = kFixed;
    const std::size_t connSize = message[at++];
    // The extra 1 is the second length byte, read right after this data.
    if (connSize == 0 || at + connSize + 1 + kMacSize > message.size()) return std::nullopt;
    bind.request.connectionData.assign(message.begin() + at, message.begin() + at + connSize);
    at += connSize;
    const std::size_t hostSize = message[at++];
    // An exact match, because bytes left over after the MAC would not be covered by it.
    if (at + hostSize + kMacSize != message.size()) return std::nullopt;
    bind.request.hostConnectionData.assign(message.begin() + at, message.begin() + at + hostSize);
    at += hostSize;
    // Kept as received instead of being encoded again, so VerifyBind hashes exactly the bytes that
    // arrived.
    bind.signedPart.assign(message.begin(), message.begin() + at);
    std::copy_n(message.begin() + at, kMacSize, bind.mac.begin());
    return bind;
}

bool VerifyBind(const ParsedBind& bind, ByteView key) {
    const Mac expected = SignBind(bind.signedPart, key);
    return ConstantTimeEqual(expected, bind.mac);
}

void WriteDataHeader(std::uint8_t* out, std::uint32_t peerId) {
    out[0] = static_cast<std::uint8_t>(MessageType::Data);
    PutU32(out + 1, peerId);
}

Bytes EncodeData(std::uint32_t peerId, ByteView payload) {
    Bytes out(kDataHeaderSize + payload.size());
    WriteDataHeader(out.data(), peerId);
    std::copy(payload.begin(), payload.end(), out.begin() + kDataHeaderSize);
    return out;
}

std::optional<DataView> DecodeData(ByteView message) {
    if (message.size() < kDataHeaderSize || message[0] != static_cast<std::uint8_t>(MessageType::Data))
        return std::nullopt;
    // The payload is a view into the message, not a copy, so it must not outlive the message's
    // buffer. It is empty when the message is just the 5-byte header.
    return DataView{GetU32(message.data() + 1), message.subspan(kDataHeaderSize)};
}

Bytes EncodeControl(const ControlMessage& message) {
    if (!IsControl(message.type)) throw std::invalid_argument("not a control message");
    Bytes out(ControlSize(message.type));
    out[0] = static_cast<std::uint8_t>(message.type);
    if (message.type == MessageType::BindRefused)
        out[1] = static_cast<std::uint8_t>(message.reason);
    else if (out.size() == 5)
        PutU32(out.data() + 1, message.clientId);
    return out;
}

std::optional<ControlMessage> DecodeControl(ByteView message) {
    const auto type = PeekType(message);
    // The size must match exactly, which also covers the reads of the reason and the client id
    // below.
    if (!type || !IsControl(*type) || message.size() != ControlSize(*type)) return std::nullopt;
    ControlMessage out{.type = *type};
    if (*type == MessageType::BindRefused) {
        // The cast takes any byte, so the value is compared with the known reasons before it is
        // handed on.
        const auto reason = static_cast<RefuseReason>(message[1]);
        if (reason != RefuseReason::Full && reason != RefuseReason::AlreadyBound &&
            reason != RefuseReason::HostNotConnected)
            return std::nullopt;
        out.reason = reason;
    } else if (message.size() == 5) {
        // HostLeft, a single byte, skips this and keeps the default clientId of 0.
        out.clientId = GetU32(message.data() + 1);
    }
    return out;
}

Bytes EncodeDropClient(std::uint32_t clientId) {
    Bytes out(5);
    out[0] = static_cast<std::uint8_t>(MessageType::DropClient);
    PutU32(out.data() + 1, clientId);
    return out;
}

std::optional<std::uint32_t> DecodeDropClient(ByteView message) {
    if (message.size() != 5 || message[0] != static_cast<std::uint8_t>(MessageType::DropClient))
        return std::nullopt;
    return GetU32(message.data() + 1);
}

std::optional<MessageType> PeekType(ByteView message) {
    if (message.empty()) return std::nullopt;
    // A byte that names no enumerator is returned as well, so callers must cope with unknown
    // types, as IsControl does through its default.
    return static_cast<MessageType>(message[0]);
}

Bytes EncodeHello(const BindRequest& request, ByteView key) {
    Bytes hello(kHelloMagic.begin(), kHelloMagic.end());
    const Bytes bind = EncodeBind(request, key);
    hello.insert(hello.end(), bind.begin(), bind.end());
    return hello;
}

bool IsHello(ByteView datagram) {
    return datagram.size() >= kHelloMagic.size() &&
           std::equal(kHelloMagic.begin(), kHelloMagic.end(), datagram.begin());
}

std::optional<ParsedBind> DecodeHello(ByteView datagram) {
    // Also guarantees that the datagram is long enough for the subspan below.
    if (!IsHello(datagram)) return std::nullopt;
    return DecodeBind(datagram.subspan(kHelloMagic.size()));
}

}  // namespace ta::services::relay
