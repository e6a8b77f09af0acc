/*
 * Fixes the exact bytes of call payloads and of plain-struct variables, with no peers or transport
 * involved. Fields are written out and compared as hex, then the other direction is checked: bytes
 * go to an invoker, which may run its body only if they hold exactly its parameters. The last test
 * carries a value from one NetworkVariable to another through WriteValue, Compare and Apply.
 */
#include <gtest/gtest.h>

#include "net/objects/NetworkVariable.h"
#include "net/objects/RemoteCall.h"
#include "tests/net/wire/Hex.h"

namespace ta::net {
namespace {

using test::FromHex;
using test::ToHex;

template <class... A>
std::string Encoded(const A&... fields) {
    ByteWriter w;
    detail::WriteFields(w, fields...);
    return ToHex(w.Bytes());
}

// The match protocol's field encodings, as the framework writes call payloads.
TEST(Payload, FieldsAreWrittenInTheMatchProtocolsEncodings) {
    // Floats travel low byte first: 1.5 is 0x3FC00000, written 00 00 C0 3F.
    EXPECT_EQ(Encoded(1.5f, -2.0f), "00 00 C0 3F 00 00 00 C0");
    EXPECT_EQ(Encoded(Vector3(1, 0, -1)), "00 00 80 3F 00 00 00 00 00 00 80 BF");
    EXPECT_EQ(Encoded(0.25), "00 00 00 00 00 00 D0 3F");
    // The low half of the first byte counts the bytes used, the high half holds the value's lowest
    // four bits, and the rest follows low byte first. So 3 is 31, 16 is 02 01, and 4096 (0x1000)
    // is 03, then 0x100 as 00 01.
    EXPECT_EQ(Encoded(std::uint64_t{0}), "01");
    EXPECT_EQ(Encoded(std::uint64_t{16}), "02 01");
    EXPECT_EQ(Encoded(std::uint64_t{4096}), "03 00 01");
    EXPECT_EQ(Encoded(Vector3(0, 0, 0), Vector3(0, 1, 0), std::uint64_t{3}),
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3F 00 00 00 00 31");
    EXPECT_EQ(Encoded(true, std::int32_t{-1}), "01 FF FF FF FF");
    // A two-byte length comes before the text; 11 hex characters cover these first four bytes.
    EXPECT_EQ(Encoded(FixedString64Bytes("ab")).substr(0, 11), "02 00 61 62");
}

TEST(Payload, ABodyRunsOnlyOnExactlyItsFields) {
    std::uint64_t seenId = 0;
    std::uint64_t seenSender = 0;
    int runs = 0;
    // The RpcParams are not part of the payload: the invoker passes on those it was given, here
    // sender 7.
    auto invoke = detail::MakeInvoker([&](float x, std::uint64_t id, const RpcParams& p) {
        ++runs;
        seenId = id;
        seenSender = p.senderClientId;
        EXPECT_EQ(x, 1.5f);
    });
    const struct {
        const char* name;
        const char* hex;
        bool runs;
    } cases[] = {
        {"exact", "00 00 C0 3F 02 01", true},
        {"short float", "00 00 C0", false},
        {"id cut after its first byte", "00 00 C0 3F 02", false},
        {"a byte left over", "00 00 C0 3F 02 01 00", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so the count shows whether this payload ran the body.
        runs = 0;
        const auto bytes = FromHex(c.hex);
        EXPECT_EQ(invoke(bytes, RpcParams{7}), c.runs);
        EXPECT_EQ(runs, c.runs ? 1 : 0);
    }
    EXPECT_EQ(seenId, 16u);
    EXPECT_EQ(seenSender, 7u);

    // A body without fields takes only an empty payload; even one byte is left over and refused.
    auto none = detail::MakeInvoker([&] { ++runs; });
    runs = 0;
    EXPECT_TRUE(none({}, {}));
    EXPECT_FALSE(none(FromHex("00"), {}));
    EXPECT_EQ(runs, 1);
}

// Two 16-bit members fill its four bytes without a gap, so equal cells have equal bytes.
struct Cell {
    std::int16_t column;
    std::int16_t row;
};
struct Padded {
    std::int16_t column;
    std::uint8_t row;
};
struct Floats {
    float x, y;
};
static_assert(NetworkSerializable<Cell>);
static_assert(!NetworkSerializable<Padded>, "its padding bytes would make equal values differ");
static_assert(!NetworkSerializable<Floats>, "-0 and 0 are equal with different bytes");

// A plain type without padding can be a variable: it travels as its bytes, strictly as many.
TEST(Payload, APlainStructIsAVariableAndAValueOfAnotherLengthIsRefused) {
    NetworkVariable<Cell> cell(Cell{1, 2});
    std::vector<std::pair<int, int>> changes;
    cell.OnValueChanged.Connect([&](Cell, Cell now) { changes.emplace_back(now.column, now.row); });
    NetworkVariable<Cell> other(Cell{-300, 9});
    ByteWriter w;
    other.WriteValue(w);
    const auto bytes = w.Release();
    // Compare gives 1 for another value, 0 for the one held and -1 for bytes of the wrong length,
    // and leaves the variable as it is.
    EXPECT_EQ(cell.Compare(bytes), 1);
    cell.Apply(bytes, true);
    EXPECT_EQ(cell.Value().column, -300);
    EXPECT_EQ(cell.Compare(bytes), 0);
    auto shorter = bytes;
    shorter.pop_back();
    EXPECT_EQ(cell.Compare(shorter), -1);
    cell.SetValue(Cell{-300, 9});  // the value held: no event
    cell.SetValue(Cell{5, 5});
    // Apply and the last SetValue each raise the event once; the Compare calls raise none.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{-300, 9}, {5, 5}}));
}

}  // namespace
}  // namespace ta::net
