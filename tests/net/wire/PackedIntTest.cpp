/*
 * Pins down the variable-length integer format and its limits. The low nibble of the first byte
 * gives the total size, 1 to 9 bytes. Up to 8 bytes, the high nibble holds the value's lowest four
 * bits and the following bytes hold the rest, low byte first. The tests compare known encodings,
 * round-trip values at the size boundaries, and then check that short input and bad sizes give
 * different errors.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <limits>

#include "net/serialize/ByteReader.h"
#include "net/serialize/ByteWriter.h"
#include "tests/net/wire/Hex.h"

namespace ta::net {
namespace {

using test::FromHex;
using test::ToHex;

struct PackedCase {
    std::uint64_t value;
    const char* hex;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PackedCase& c, std::ostream* os) {
    *os << c.hex;
}

class PackedTable : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedTable, WritesAndReadsTheDocumentedBytes) {
    const auto& c = GetParam();
    ByteWriter w;
    w.WritePacked(c.value);
    EXPECT_EQ(ToHex(w.Bytes()), c.hex);
    EXPECT_EQ(PackedSize(c.value), w.Size());

    const auto bytes = FromHex(c.hex);
    ByteReader r(bytes);
    std::uint64_t v = 0;
    ASSERT_TRUE(r.ReadPacked(v));
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(r.Remaining(), 0u);
}

// 16 is 0x10: its low four bits are 0 and the rest is 1, hence 02 01. Eight bytes carry 4 + 7 * 8
// = 60 bits, so 2^60 is the first value to need nine; there the high nibble stays 0 and the whole
// value follows in eight bytes.
INSTANTIATE_TEST_SUITE_P(
    Examples, PackedTable,
    ::testing::Values(PackedCase{0, "01"}, PackedCase{1, "11"}, PackedCase{15, "F1"}, PackedCase{16, "02 01"},
                      PackedCase{4095, "F2 FF"}, PackedCase{4096, "03 00 01"},
                      PackedCase{(1ull << 20) - 1, "F3 FF FF"}, PackedCase{1ull << 20, "04 00 00 01"},
                      PackedCase{(1ull << 60) - 1, "F8 FF FF FF FF FF FF FF"},
                      PackedCase{1ull << 60, "09 00 00 00 00 00 00 00 10"},
                      PackedCase{std::numeric_limits<std::uint64_t>::max(), "09 FF FF FF FF FF FF FF FF"}));

// Every width boundary round-trips, and the measured size (which message sizes rely on)
// agrees with what is written.
TEST(PackedInt, RoundTripsAroundEveryPowerOfTwo) {
    for (int bit = 0; bit < 64; ++bit) {
        for (std::uint64_t v : {(1ull << bit) - 1, 1ull << bit, (1ull << bit) + 1}) {
            ByteWriter w;
            w.WritePacked(v);
            EXPECT_EQ(w.Size(), PackedSize(v)) << v;
            ByteReader r(w.Bytes());
            std::uint64_t back = 0;
            ASSERT_TRUE(r.ReadPacked(back)) << v;
            EXPECT_EQ(back, v);
        }
    }
}

TEST(PackedInt, ReaderGivenOnlyTheFirstByteOfSixteenOverflows) {
    const auto bytes = FromHex("02");
    ByteReader r(bytes);
    // A non-zero start value shows that the failed read does not write to it.
    std::uint64_t v = 77;
    EXPECT_FALSE(r.ReadPacked(v));
    EXPECT_TRUE(r.Overflowed());
    EXPECT_EQ(v, 77u);
}

// Any cut of a valid field is an overflow, never a shorter value.
TEST(PackedInt, EveryTruncationOverflows) {
    // These values take 2, 3, 8 and 9 bytes. The cuts start at 0, so an empty buffer is covered
    // too.
    for (std::uint64_t v : {16ull, 4096ull, (1ull << 60) - 1, 1ull << 60}) {
        ByteWriter w;
        w.WritePacked(v);
        for (std::size_t n = 0; n < w.Size(); ++n) {
            ByteReader r(w.Bytes().first(n));
            std::uint64_t out;
            EXPECT_FALSE(r.ReadPacked(out));
            EXPECT_EQ(r.Error(), ReadError::Overflow) << v << " cut to " << n;
        }
    }
}

TEST(PackedInt, LengthNibbleOutsideOneToNineIsInvalid) {
    // 0A claims ten bytes and has one, yet the error is InvalidValue: the nibble is judged before
    // the remaining bytes are counted.
    for (const char* hex : {"00", "10", "0A", "FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}) {
        const auto bytes = FromHex(hex);
        ByteReader r(bytes);
        std::uint64_t out;
        EXPECT_FALSE(r.ReadPacked(out)) << hex;
        EXPECT_EQ(r.Error(), ReadError::InvalidValue) << hex;
    }
}

TEST(PackedInt, SignedZigZagKeepsSmallNegativesShort) {
    for (std::int64_t v :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{1}, std::int64_t{-8}, std::int64_t{7},
          std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        ByteWriter w;
        w.WritePackedSigned(v);
        // Zig-zag maps -8 to 15 and 7 to 14, and both fit the four bits of a single byte. The next
        // values out, -9 and 8, map to 17 and 16 and need two.
        if (v >= -8 && v <= 7) {
            EXPECT_EQ(w.Size(), 1u) << v;
        }
        ByteReader r(w.Bytes());
        std::int64_t back = 0;
        ASSERT_TRUE(r.ReadPackedSigned(back));
        EXPECT_EQ(back, v);
    }
}

}  // namespace
}  // namespace ta::net
