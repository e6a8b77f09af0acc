/*
 * Exercises a string type that holds at most 61 bytes of text and always takes 64 bytes on the
 * wire. The table-driven part checks how longer UTF-8 text is cut without splitting a character.
 * The remaining tests check the wire form: how it is laid out, which lengths the reader refuses,
 * and that bytes beyond the length carry no meaning.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "net/serialize/ByteReader.h"
#include "net/serialize/ByteWriter.h"
#include "net/serialize/FixedString64Bytes.h"

namespace ta::net {
namespace {

std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// `text` goes into the constructor and `kept` is what must remain of it.
struct CutCase {
    const char* name;
    std::string text;
    std::string kept;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class FixedStringCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(FixedStringCut, KeepsWholeCharactersUpToSixtyOneBytes) {
    const auto& c = GetParam();
    const FixedString64Bytes s(c.text);
    EXPECT_EQ(s.View(), c.kept);
    EXPECT_EQ(s.Length(), c.kept.size());
    // Storage past the text must be zero, so no leftover of a cut character may stay behind.
    for (std::size_t i = s.Length(); i < FixedString64Bytes::kStorageBytes; ++i)
        EXPECT_EQ(s.Storage()[i], 0) << i;
}

// The cut falls after the last character that ends at or before byte 61. Sixteen four-byte
// characters keep fifteen, since 15 * 4 = 60 and the next would end at 64. In
// loneLeadBeforeThreeByte the text reaches 57 + 2 = 59 bytes, and the last character would end at
// 62, so it goes as a whole. Taking the lone lead for a three-byte character would shift the count
// and leave part of that last character in the result.
INSTANTIATE_TEST_SUITE_P(
    Table, FixedStringCut,
    ::testing::Values(CutCase{"empty", "", ""}, CutCase{"short", "Tanker", "Tanker"},
                      CutCase{"exactly61", Repeat("a", 61), Repeat("a", 61)},
                      CutCase{"ascii62", Repeat("a", 62), Repeat("a", 61)},
                      // 35 two-byte characters: the 31st would end at byte 62.
                      CutCase{"name70bytes", Repeat("\xC3\xA9", 35), Repeat("\xC3\xA9", 30)},
                      CutCase{"twoByteEndsAt61", Repeat("a", 59) + "\xC3\xA9", Repeat("a", 59) + "\xC3\xA9"},
                      CutCase{"twoByteWouldEndAt62", Repeat("a", 60) + "\xC3\xA9", Repeat("a", 60)},
                      CutCase{"threeByteEndsAt61", Repeat("a", 58) + "\xE2\x82\xAC",
                              Repeat("a", 58) + "\xE2\x82\xAC"},
                      CutCase{"threeByteWouldEndAt62", Repeat("a", 59) + "\xE2\x82\xAC", Repeat("a", 59)},
                      CutCase{"fourByte", Repeat("\xF0\x9F\x98\x80", 16), Repeat("\xF0\x9F\x98\x80", 15)},
                      // A lead byte without its continuation bytes is one byte of its own: it must
                      // not swallow what follows and so move the cut into the next character.
                      CutCase{"loneLeadBeforeThreeByte", Repeat("a", 57) + "\xE2x\xE2\x82\xAC",
                              Repeat("a", 57) + "\xE2x"},
                      CutCase{"shortSequenceBeforeThreeByte", Repeat("a", 56) + "\xF0\x9F\x98\xE2\x82\xAC",
                              Repeat("a", 56) + "\xF0\x9F\x98"},
                      CutCase{"strayContinuations", Repeat("\x80", 62), Repeat("\x80", 61)},
                      CutCase{"truncatedAtTheEnd", Repeat("a", 59) + "\xE2\x82", Repeat("a", 59) + "\xE2\x82"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixedString, WireFormIsLengthThenSixtyTwoBytes) {
    ByteWriter w;
    w.WriteFixedString(FixedString64Bytes("Ab"));
    ASSERT_EQ(w.Size(), 64u);
    // The length is a 16-bit little-endian number, so 2 is stored as 02 00 and the text starts at
    // offset 2.
    EXPECT_EQ(w.Bytes()[0], 2);
    EXPECT_EQ(w.Bytes()[1], 0);
    EXPECT_EQ(w.Bytes()[2], 'A');
    EXPECT_EQ(w.Bytes()[3], 'b');
    for (std::size_t i = 4; i < 64; ++i) EXPECT_EQ(w.Bytes()[i], 0);

    ByteReader r(w.Bytes());
    FixedString64Bytes back;
    ASSERT_TRUE(r.ReadFixedString(back));
    EXPECT_EQ(back, FixedString64Bytes("Ab"));
}

TEST(FixedString, ReaderRefusesALengthPastSixtyOne) {
    // 62 is the first length refused, although 62 bytes do follow the prefix: the limit is 61.
    // 0xFFFF sets both prefix bytes.
    for (std::uint16_t length : {62, 63, 0xFFFF}) {
        // A full 64 bytes, so the refusal can only come from the length and not from missing data.
        std::vector<std::uint8_t> bytes(64, 'x');
        bytes[0] = static_cast<std::uint8_t>(length);
        bytes[1] = static_cast<std::uint8_t>(length >> 8);
        ByteReader r(bytes);
        FixedString64Bytes out;
        EXPECT_FALSE(r.ReadFixedString(out)) << length;
        EXPECT_EQ(r.Error(), ReadError::InvalidValue);
    }
}

TEST(FixedString, ReaderNeedsAllSixtyFourBytes) {
    ByteWriter w;
    w.WriteFixedString(FixedString64Bytes("x"));
    // The one byte of text is present and only padding is cut off, yet the read fails because the
    // field has a fixed width.
    ByteReader r(w.Bytes().first(63));
    FixedString64Bytes out;
    EXPECT_FALSE(r.ReadFixedString(out));
    EXPECT_TRUE(r.Overflowed());
}

// Whatever a peer leaves past the length must not make equal texts unequal.
TEST(FixedString, BytesPastTheLengthAreIgnored) {
    std::vector<std::uint8_t> bytes(64, 0xEE);
    bytes[0] = 1;
    bytes[1] = 0;
    bytes[2] = 'z';
    ByteReader r(bytes);
    FixedString64Bytes out;
    ASSERT_TRUE(r.ReadFixedString(out));
    EXPECT_EQ(out, FixedString64Bytes("z"));
}

}  // namespace
}  // namespace ta::net
