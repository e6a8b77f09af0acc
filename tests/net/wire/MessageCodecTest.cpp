/*
 * Checks the message framing from both sides: samples are encoded and decoded back, a few
 * encodings are pinned as hex, and damaged packets must give a particular error. The samples come
 * from SampleMessages, so a message added there also goes through the round trip, prefix and
 * trailing byte tests. The in-place reader of remote calls is held to the same results as the
 * general decoder.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "net/wire/MessageCodec.h"
#include "tests/net/wire/Hex.h"
#include "tests/net/wire/SampleMessages.h"

namespace ta::net {
namespace {

using test::FromHex;
using test::ToHex;

// A refused message fails the calling test but does not stop it; the bytes written so far are
// still returned.
std::vector<std::uint8_t> Encode(const Message& m) {
    ByteWriter w;
    EXPECT_TRUE(EncodeMessage(m, w));
    return w.Release();
}

TEST(MessageCodec, EveryKindRoundTripsAndIsMeasuredExactly) {
    for (const auto& [name, message] : test::SampleMessages()) {
        SCOPED_TRACE(name);
        const auto bytes = Encode(message);
        // The first byte of a packet is its kind, and the decoder chooses the message type by it.
        EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(KindOf(message)));
        EXPECT_EQ(MessageSize(message), bytes.size());
        Message back;
        ASSERT_EQ(DecodeMessage(bytes, back), DecodeError::None);
        EXPECT_EQ(back, message);
    }
}

TEST(MessageCodec, EveryStrictPrefixIsTruncatedAndAnExtraByteIsTrailing) {
    for (const auto& [name, message] : test::SampleMessages()) {
        SCOPED_TRACE(name);
        auto bytes = Encode(message);
        // Starts at 1 because a packet of no bytes is reported as Empty, not Truncated. As each
        // shorter prefix must fail, no message may end in a field that can simply be left off.
        for (std::size_t n = 1; n < bytes.size(); ++n) {
            Message out;
            EXPECT_EQ(DecodeMessage(std::span(bytes).first(n), out), DecodeError::Truncated)
                << "cut to " << n;
        }
        bytes.push_back(0);
        Message out;
        EXPECT_EQ(DecodeMessage(bytes, out), DecodeError::TrailingBytes);
    }
}

// A few encodings pinned byte for byte: the framing is what other builds speak.
TEST(MessageCodec, PinnedEncodings) {
    // Packed integers keep their byte count in the low four bits and the value above them, low
    // byte first. Client id 0 is 01, 1 would be 11, and 16 is (16 << 4) | 2 = 0x0102, written 02
    // 01. The time is a plain little-endian double.
    EXPECT_EQ(ToHex(Encode(ConnectionApproved{.clientId = 0, .serverTime = 1.0})),
              "02 01 00 00 00 00 00 00 F0 3F");
    EXPECT_EQ(ToHex(Encode(Despawn{.networkId = 16, .destroy = true})), "05 02 01 01");
    // The call id is four fixed bytes, low byte first: 269929844 is 0x1016CD74. The closing 01 is
    // the packed length of an empty payload.
    EXPECT_EQ(ToHex(Encode(RemoteCall{.networkId = 1, .behaviourIndex = 0, .callId = 269929844u})),
              "07 11 01 74 CD 16 10 01");
    // 41 is the packed length 4, then come the letters of the name, and the last 01 is an object
    // count of 0.
    EXPECT_EQ(ToHex(Encode(SceneLoad{.sceneName = "Menu"})), "08 41 4D 65 6E 75 01");
    EXPECT_EQ(ToHex(Encode(ClientDisconnected{.clientId = 16})), "0D 02 01");
}

struct MalformedCase {
    // Also becomes the test's name suffix, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string hex;
    DecodeError expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, DecodesToAnErrorAndLeavesTheOutput) {
    const auto& c = GetParam();
    const auto bytes = FromHex(c.hex);
    // Starts from a recognisable message, so a decoder that writes part of its result before
    // failing is caught.
    Message out = TimeSyncPing{.clientTime = 42};
    EXPECT_EQ(DecodeMessage(bytes, out), c.expected) << DecodeErrorName(DecodeMessage(bytes, out));
    EXPECT_EQ(out, Message(TimeSyncPing{.clientTime = 42}));
}

// Some of the bytes worked out: F2 FF is a packed 4095 with one byte left after it, 13 00 10 is
// 65537 and 12 08 is 129. In packedOnlyFirstByte, 02 announces two bytes and only one is there; in
// packedBadNibble the byte count is 0. The x coordinate 05 00 00 00 10 unpacks to 2^32, which
// zig-zag decoding halves to 2^31.
INSTANTIATE_TEST_SUITE_P(
    Table, Malformed,
    ::testing::Values(
        MalformedCase{"empty", "", DecodeError::Empty},
        MalformedCase{"kindZero", "00", DecodeError::UnknownKind},
        MalformedCase{"kindPastLast", "0E 01", DecodeError::UnknownKind},
        MalformedCase{"kindFF", "FF", DecodeError::UnknownKind},
        MalformedCase{"packedOnlyFirstByte", "02 02", DecodeError::Truncated},
        MalformedCase{"packedBadNibble", "02 00", DecodeError::InvalidValue},
        MalformedCase{"closeReasonOutOfRange", "03 04", DecodeError::InvalidValue},
        MalformedCase{"boolTwo", "05 11 02", DecodeError::InvalidValue},
        // A length that claims more than is left: short, not a reason to allocate.
        MalformedCase{"payloadLongerThanPacket", "07 11 01 74 CD 16 10 F2 FF 00", DecodeError::Truncated},
        // A length over the limit is malformed whatever follows.
        MalformedCase{"payloadOverLimit", "07 11 01 74 CD 16 10 13 00 10", DecodeError::InvalidValue},
        MalformedCase{"sceneNameOverLimit", "08 12 08", DecodeError::InvalidValue},
        MalformedCase{"sceneObjectCountMissing", "08 41 4D 65 6E 75", DecodeError::Truncated},
        MalformedCase{"transformUnknownFlag", "09 11 01 00 00 00 00 00 00 00 00 04",
                      DecodeError::InvalidValue},
        // x = 2^31 after zig-zag decoding: outside a 32-bit position.
        MalformedCase{"transformCoordinateOutOfRange",
                      "09 11 01 00 00 00 00 00 00 00 00 01 05 00 00 00 10 01 01", DecodeError::InvalidValue},
        MalformedCase{"pingShort", "0A 00 00 00 00", DecodeError::Truncated},
        MalformedCase{"pingTrailing", "0A 00 00 00 00 00 00 00 00 00", DecodeError::TrailingBytes}),
    [](const auto& info) { return std::string(info.param.name); });

// The in-place form of a call speaks exactly the bytes of RemoteCall, as strictly: every sample
// call, each of its prefixes, one byte more, and the malformed table decode to the same result
// both ways, and a decoded view's payload lies inside the packet (nothing copied).
TEST(MessageCodec, ACallReadInPlaceDecodesAsTheMessageAndPointsIntoThePacket) {
    std::vector<std::vector<std::uint8_t>> packets;
    for (const auto& [name, message] : test::SampleMessages()) {
        const auto* call = std::get_if<RemoteCall>(&message);
        if (call == nullptr) continue;
        const auto bytes = Encode(message);
        ByteWriter view;
        ASSERT_TRUE(EncodeMessage(ViewOf(*call), view));
        EXPECT_EQ(ToHex(view.Bytes()), ToHex(bytes)) << name;
        // Runs from the empty packet up to and including the whole one; the copy pushed next is
        // the one that grows by a byte.
        for (std::size_t n = 0; n <= bytes.size(); ++n) packets.emplace_back(bytes.begin(), bytes.begin() + n);
        packets.push_back(bytes);
        packets.back().push_back(0);
    }
    for (const char* hex : {"07 11 01 74 CD 16 10 F2 FF 00", "07 11 01 74 CD 16 10 13 00 10", "0A 00 00 00 00", "FF"})
        packets.push_back(FromHex(hex));
    for (const auto& packet : packets) {
        SCOPED_TRACE(ToHex(packet));
        Message message;
        RemoteCallView view;
        const DecodeError e = DecodeMessage(packet, message);
        const DecodeError v = DecodeMessage(packet, view);
        // The view decoder refuses other kinds by the first byte, so the short ping is UnknownKind
        // here though the general decoder calls it Truncated. An empty packet has no kind byte,
        // and there both must agree.
        if (!packet.empty() && packet[0] != static_cast<std::uint8_t>(MessageKind::RemoteCall)) {
            EXPECT_EQ(v, DecodeError::UnknownKind) << "another kind";
            continue;
        }
        ASSERT_EQ(v, e);
        if (e != DecodeError::None) continue;
        const auto& call = std::get<RemoteCall>(message);
        EXPECT_EQ(view.networkId, call.networkId);
        EXPECT_EQ(view.behaviourIndex, call.behaviourIndex);
        EXPECT_EQ(view.callId, call.callId);
        EXPECT_EQ(std::vector<std::uint8_t>(view.payload.begin(), view.payload.end()), call.payload);
        // The payload is the last field, so its end must be the packet's end, even when it is
        // empty. The view is valid only as long as the packet's bytes are.
        EXPECT_EQ(view.payload.data() + view.payload.size(), packet.data() + packet.size()) << "read in place";
    }
}

TEST(MessageCodec, PacketOverTheLimitIsRefusedUnread) {
    std::vector<std::uint8_t> bytes(kMaxMessageBytes + 1, 0);
    // The zero after the kind is not a valid packed integer, so a decoder that read on would
    // answer InvalidValue instead of TooLarge.
    bytes[0] = static_cast<std::uint8_t>(MessageKind::RemoteCall);
    Message out;
    EXPECT_EQ(DecodeMessage(bytes, out), DecodeError::TooLarge);
}

TEST(MessageCodec, EncoderRefusesOversizeFieldsAndLeavesTheWriter) {
    const Message tooLong[] = {
        SceneLoad{.sceneName = std::string(kMaxSceneNameBytes + 1, 'x')},
        RemoteCall{.payload = std::vector<std::uint8_t>(kMaxMessageBytes, 0)},
        Spawn{.state = std::vector<std::uint8_t>(kMaxMessageBytes + 1, 0)},
    };
    for (const Message& m : tooLong) {
        ByteWriter w;
        // Stands for data already in the writer: a refused message must neither remove it nor add
        // to it.
        w.WriteU8(0xAB);
        EXPECT_FALSE(EncodeMessage(m, w)) << MessageKindName(KindOf(m));
        EXPECT_EQ(ToHex(w.Bytes()), "AB");
        // Zero is the size of a message that cannot be encoded; one that can has at least its kind
        // byte.
        EXPECT_EQ(MessageSize(m), 0u);
    }
    // The largest payload that still fits is accepted.
    const Message fits =
        RemoteCall{.networkId = 1,
                   .callId = 5,
                   .payload = std::vector<std::uint8_t>(kMaxMessageBytes - 1 - 1 - 1 - 4 - 3, 0)};
    // The overhead subtracted above is the kind, one byte each for the packed network id and
    // behaviour index, four for the call id and three for the packed length. The result fills the
    // limit exactly.
    ByteWriter w;
    EXPECT_TRUE(EncodeMessage(fits, w));
    EXPECT_EQ(w.Size(), kMaxMessageBytes);
}

}  // namespace
}  // namespace ta::net
