/*
 * Covers what two builds must agree on before they can talk, and how transforms are turned into
 * integers. A hash over call names and ids identifies the protocol; a connection request carries
 * it with the wire version, and the host compares both with its own. The quantization tests check
 * rounding, clamping, wrapping and non-finite input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "net/wire/MessageCodec.h"
#include "net/wire/Protocol.h"
#include "net/wire/TransformQuantization.h"

namespace ta::net {
namespace {

std::uint64_t TableHash(std::initializer_list<std::pair<const char*, std::uint32_t>> calls) {
    ProtocolHash h;
    for (const auto& [name, id] : calls) h.Add(name).Add(id);
    return h.Value();
}

TEST(ProtocolHash, DependsOnEveryEntryAndItsOrder) {
    const auto base = TableHash({{"FireServerRPC", 2523973414u}, {"FireClientRPC", 3942943694u}});
    EXPECT_EQ(base, TableHash({{"FireServerRPC", 2523973414u}, {"FireClientRPC", 3942943694u}}));
    EXPECT_NE(base, TableHash({{"FireClientRPC", 3942943694u}, {"FireServerRPC", 2523973414u}}));
    EXPECT_NE(base, TableHash({{"FireServerRPC", 2523973415u}, {"FireClientRPC", 3942943694u}}));
    // The same letters split differently must hash differently, so the boundary between entries
    // has to count as well.
    EXPECT_NE(ProtocolHash().Add("ab").Add("c").Value(), ProtocolHash().Add("a").Add("bc").Value());
}

// The request travels the wire, then the host checks it: mismatched builds refuse each other.
TEST(Handshake, HostAcceptsOnlyTheSameWireVersionAndProtocol) {
    constexpr std::uint64_t host = 0xABCDEF;
    struct Case {
        ConnectionRequest request;
        HandshakeResult expected;
    };
    for (const Case& c :
         {Case{{.wireVersion = kWireVersion, .protocolHash = host}, HandshakeResult::Accepted},
          Case{{.wireVersion = kWireVersion + 1, .protocolHash = host}, HandshakeResult::WireVersionMismatch},
          Case{{.wireVersion = kWireVersion, .protocolHash = host ^ 1}, HandshakeResult::ProtocolMismatch}}) {
        ByteWriter w;
        ASSERT_TRUE(EncodeMessage(c.request, w));
        Message received;
        ASSERT_EQ(DecodeMessage(w.Bytes(), received), DecodeError::None);
        EXPECT_EQ(CheckConnectionRequest(std::get<ConnectionRequest>(received), host), c.expected)
            << HandshakeResultName(c.expected);
    }
}

TEST(TransformQuantization, PositionsRoundToMillimetresAndClamp) {
    struct Case {
        float in;
        std::int32_t q;
    };
    // 1.2344 becomes 1234.4 steps and rounds to 1234; -3.0006 becomes -3000.6 and rounds to -3001.
    // Values beyond the 32-bit range stop at its ends, and NaN gives 0.
    for (const Case& c : {Case{0.0f, 0}, Case{1.2344f, 1234}, Case{-3.0006f, -3001}, Case{1000.0f, 1000000},
                          Case{1e30f, std::numeric_limits<std::int32_t>::max()},
                          Case{-1e30f, std::numeric_limits<std::int32_t>::min()},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        EXPECT_EQ(QuantizePosition(c.in), c.q) << c.in;
    }
    EXPECT_NEAR(DequantizePosition(QuantizePosition(-17.25f)), -17.25f, kPositionStep / 2);
}

TEST(TransformQuantization, AnglesFoldIntoOneTurn) {
    struct Case {
        float degrees;
        std::uint16_t q;
    };
    // A turn has 65536 steps, so 90 degrees is 16384, and -90 folds to 270, which is 49152.
    // 359.999 is about 65535.8 steps; it rounds up to 65536, which has to wrap to 0.
    for (const Case& c : {Case{0, 0}, Case{90, 16384}, Case{180, 32768}, Case{-90, 49152}, Case{360, 0},
                          Case{450, 16384}, Case{359.999f, 0}, Case{INFINITY, 0}}) {
        EXPECT_EQ(QuantizeAngle(c.degrees), c.q) << c.degrees;
    }
    EXPECT_FLOAT_EQ(DequantizeAngle(16384), 90.0f);
    EXPECT_NEAR(DequantizeAngle(QuantizeAngle(123.4f)), 123.4f, 360.0f / 65536);
}

}  // namespace
}  // namespace ta::net
