/*
 * Pins the relay's binary messages byte by byte: the signed bind request, data with its peer id,
 * and the small control messages. EncodeBind lays out a request and appends a MAC, DecodeBind
 * checks the layout alone, and VerifyBind then checks the MAC with a key. A receiver therefore
 * needs both steps before it can rely on a bind. The decoders answer malformed bytes with an empty
 * optional, while the encoders throw on values that the layout cannot hold.
 */
#include "services/protocol/RelayWire.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ta::services::relay {
namespace {

// The id bytes count up from 0 to 15, so a shifted or reordered copy would show. A host's request
// is one whose host connection data stays empty.
BindRequest SampleBind(bool client) {
    BindRequest request;
    for (std::size_t i = 0; i < request.allocationId.size(); ++i)
        request.allocationId[i] = static_cast<std::uint8_t>(i);
    request.connectionData = Bytes(16, 0xC1);
    if (client) request.hostConnectionData = Bytes(16, 0x40);
    return request;
}

const Bytes kKey(32, 0x5A);

TEST(RelayWire, BindHasTheDocumentedLayout) {
    const BindRequest request = SampleBind(true);
    const Bytes wire = EncodeBind(request, kKey);
    // Type and version, the 16-byte id, a length byte with 16 bytes of connection data, another
    // with 16 bytes of host data, and the MAC: 84 bytes.
    ASSERT_EQ(wire.size(), 2 + 16 + 1 + 16 + 1 + 16 + 32u);
    EXPECT_EQ(wire[0], 0x01);
    EXPECT_EQ(wire[1], kProtocolVersion);
    EXPECT_EQ(Bytes(wire.begin() + 2, wire.begin() + 18),
              Bytes(request.allocationId.begin(), request.allocationId.end()));
    EXPECT_EQ(wire[18], 16);
    // The second length byte follows the first, its offset being 18 + 1 + 16 = 35.
    EXPECT_EQ(wire[35], 16);
    const std::string domain = "tankarena-relay-bind-v1";
    Bytes signedInput(domain.begin(), domain.end());
    // The MAC covers a fixed text followed by all of the message before the MAC. That text is not
    // sent, so both ends must prepend the same one.
    signedInput.insert(signedInput.end(), wire.begin(), wire.end() - 32);
    const Digest mac = HmacSha256(kKey, signedInput);
    EXPECT_EQ(Bytes(wire.end() - 32, wire.end()), Bytes(mac.begin(), mac.end()));
}

TEST(RelayWire, BindRoundTripsAndVerifiesOnlyWithItsKey) {
    for (const bool client : {false, true}) {
        SCOPED_TRACE(client ? "client" : "host");
        const BindRequest request = SampleBind(client);
        const auto parsed = DecodeBind(EncodeBind(request, kKey));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->request.allocationId, request.allocationId);
        EXPECT_EQ(parsed->request.connectionData, request.connectionData);
        EXPECT_EQ(parsed->request.hostConnectionData, request.hostConnectionData);
        EXPECT_TRUE(VerifyBind(*parsed, kKey));
        Bytes otherKey = kKey;
        // Changes one bit in the last key byte, which shows that the key counts to its very end.
        otherKey[31] ^= 0x80;
        EXPECT_FALSE(VerifyBind(*parsed, otherKey));
    }
}

TEST(RelayWire, NoAlteredBindPasses) {
    const Bytes wire = EncodeBind(SampleBind(true), kKey);
    // A changed byte may already break the layout, as a length or the type does, or get as far as
    // the MAC check. Either refusal will do, so the two are tested together.
    for (std::size_t i = 0; i < wire.size(); ++i) {
        Bytes altered = wire;
        altered[i] ^= 0x01;
        const auto parsed = DecodeBind(altered);
        EXPECT_FALSE(parsed && VerifyBind(*parsed, kKey)) << "byte " << i;
    }
    for (std::size_t size = 0; size < wire.size(); ++size)
        EXPECT_FALSE(DecodeBind(ByteView(wire).first(size))) << "truncated to " << size;
    Bytes longer = wire;
    longer.push_back(0);
    // The message must end exactly after its MAC; a trailing byte is not ignored.
    EXPECT_FALSE(DecodeBind(longer));
}

TEST(RelayWire, BindRefusesConnectionDataTheLayoutCannotCarry) {
    BindRequest request = SampleBind(false);
    // Lengths are sent in one byte, so 255 fits and 256 does not. Connection data must have at
    // least one byte, whereas host connection data may be empty.
    request.connectionData.clear();
    EXPECT_THROW(EncodeBind(request, kKey), std::invalid_argument);
    request.connectionData = Bytes(256, 1);
    EXPECT_THROW(EncodeBind(request, kKey), std::invalid_argument);
    request.connectionData = Bytes(255, 1);
    request.hostConnectionData = Bytes(255, 2);
    const auto parsed = DecodeBind(EncodeBind(request, kKey));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->request.hostConnectionData.size(), 255u);
}

TEST(RelayWire, DataHeaderCarriesAPeerIdLittleEndian) {
    const Bytes wire = EncodeData(0x01020304, AsBytes("hi"));
    EXPECT_EQ(wire, (Bytes{0x10, 0x04, 0x03, 0x02, 0x01, 'h', 'i'}));
    const auto data = DecodeData(wire);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->peerId, 0x01020304u);
    EXPECT_EQ(std::string(data->payload.begin(), data->payload.end()), "hi");
    EXPECT_TRUE(DecodeData(EncodeData(kAllClients, {}))) << "an empty payload is still a message";
    // The header takes five bytes, a type and a 32-bit id, and this is one short. The next line
    // has the full length but the wrong type.
    EXPECT_FALSE(DecodeData(Bytes{0x10, 1, 2, 3}));
    EXPECT_FALSE(DecodeData(Bytes{0x11, 1, 2, 3, 4}));
}

TEST(RelayWire, ControlMessagesRoundTripAtTheirExactSizes) {
    // A client id takes four bytes, low byte first: 258 is 0x0102 and goes out as 2, 1, 0, 0. A
    // refusal carries a one-byte reason in that place, and HostLeft is its type alone.
    const std::vector<std::pair<ControlMessage, Bytes>> cases = {
        {{.type = MessageType::BindAccepted, .clientId = 7}, {0x02, 7, 0, 0, 0}},
        {{.type = MessageType::BindRefused, .reason = RefuseReason::Full}, {0x03, 1}},
        {{.type = MessageType::BindRefused, .reason = RefuseReason::HostNotConnected}, {0x03, 3}},
        {{.type = MessageType::ClientJoined, .clientId = 258}, {0x04, 2, 1, 0, 0}},
        {{.type = MessageType::ClientLeft, .clientId = 1}, {0x05, 1, 0, 0, 0}},
        {{.type = MessageType::HostLeft}, {0x06}},
    };
    for (const auto& [message, wire] : cases) {
        SCOPED_TRACE(static_cast<int>(message.type));
        EXPECT_EQ(EncodeControl(message), wire);
        EXPECT_EQ(DecodeControl(wire), message);
        Bytes longer = wire;
        longer.push_back(0);
        EXPECT_FALSE(DecodeControl(longer));
        // For HostLeft this leaves no bytes at all, so empty input is covered too.
        EXPECT_FALSE(DecodeControl(ByteView(wire).first(wire.size() - 1)));
    }
    EXPECT_FALSE(DecodeControl(Bytes{0x03, 9})) << "unknown refusal reason";
    EXPECT_FALSE(DecodeControl(Bytes{0x10, 0, 0, 0, 0})) << "data is no control message";
    EXPECT_THROW(EncodeControl({.type = MessageType::Data}), std::invalid_argument);
}

}  // namespace
}  // namespace ta::services::relay
