/*
 * Checks the basic fields of the wire format by writing them, comparing the exact bytes and
 * reading them back. The reader tests then feed hand-written hex to show how a read fails: it
 * returns false, and the reader remembers whether it ran out of bytes or met a value that is not
 * allowed.
 */
#include <gtest/gtest.h>

#include "net/serialize/ByteReader.h"
#include "net/serialize/ByteWriter.h"
#include "tests/net/wire/Hex.h"

namespace ta::net {
namespace {

using test::FromHex;
using test::ToHex;

TEST(ByteWriter, FixedWidthValuesAreLittleEndian) {
    ByteWriter w;
    w.WriteFloat(1.0f);
    w.WriteDouble(1.0);
    w.WriteVec3({1.0f, -2.0f, 0.5f});
    w.WriteU16(0x1234);
    w.WriteI32(-2);
    w.WriteBool(true);
    EXPECT_EQ(ToHex(w.Bytes()),
              "00 00 80 3F "
              "00 00 00 00 00 00 F0 3F "
              "00 00 80 3F 00 00 00 C0 00 00 00 3F "
              "34 12 "
              "FE FF FF FF "
              "01");

    ByteReader r(w.Bytes());
    float f;
    double d;
    WireVec3 v;
    std::uint16_t u;
    std::int32_t i;
    bool b;
    // Nothing in the bytes marks a field's type, so the reads must follow the order of the writes
    // exactly.
    ASSERT_TRUE(r.ReadFloat(f) && r.ReadDouble(d) && r.ReadVec3(v) && r.ReadU16(u) && r.ReadI32(i) &&
                r.ReadBool(b));
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, 1.0);
    EXPECT_EQ(v, (WireVec3{1.0f, -2.0f, 0.5f}));
    EXPECT_EQ(u, 0x1234);
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(b);
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteReader, OverflowLeavesOutputAndStaysFailed) {
    const auto bytes = FromHex("AA BB CC");
    ByteReader r(bytes);
    std::uint32_t v = 7;
    // Four bytes are wanted and three are there. The read consumes none of them, which is why
    // Position is still 0 at the end.
    EXPECT_FALSE(r.ReadU32(v));
    EXPECT_EQ(v, 7u);
    EXPECT_TRUE(r.Overflowed());
    // The bytes are there, but a reader that failed once must not be trusted for later fields.
    std::uint8_t b = 0;
    EXPECT_FALSE(r.ReadU8(b));
    EXPECT_EQ(b, 0);
    EXPECT_EQ(r.Position(), 0u);
}

TEST(ByteReader, BoolIsOnlyZeroOrOne) {
    for (const auto& [hex, ok] :
         {std::pair{"00", true}, std::pair{"01", true}, std::pair{"02", false}, std::pair{"FF", false}}) {
        const auto bytes = FromHex(hex);
        ByteReader r(bytes);
        bool b;
        EXPECT_EQ(r.ReadBool(b), ok) << hex;
        EXPECT_EQ(r.Error(), ok ? ReadError::None : ReadError::InvalidValue) << hex;
    }
}

TEST(ByteReader, ViewIsBoundsChecked) {
    const auto bytes = FromHex("01 02 03");
    ByteReader r(bytes);
    std::span<const std::uint8_t> view;
    ASSERT_TRUE(r.ReadView(2, view));
    EXPECT_EQ(ToHex(view), "01 02");
    // One byte is left after the first view, so a second view of two must fail instead of reaching
    // past the buffer.
    EXPECT_FALSE(r.ReadView(2, view));
    EXPECT_TRUE(r.Overflowed());
}

}  // namespace
}  // namespace ta::net
