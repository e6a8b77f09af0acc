/*
 * Checks SHA-256, HMAC-SHA256 and the constant-time comparison against fixed expected results.
 */
#include "services/protocol/Crypto.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace ta::services {
namespace {

std::string Hex(const Digest& d) {
    std::string out;
    // Two hex digits and the terminating null. The zero padding in the format keeps a byte such as
    // 0x0a at two digits.
    char buf[3];
    for (auto b : d) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

TEST(Crypto, MatchesPublishedVectors) {
    EXPECT_EQ(Hex(Sha256(AsBytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // RFC 4231, test case 2.
    EXPECT_EQ(Hex(HmacSha256(AsBytes("Jefe"), AsBytes("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // An empty key and an empty message are valid HMAC input.
    EXPECT_EQ(Hex(HmacSha256({}, {})), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(Crypto, ConstantTimeEqualComparesContentAndLength) {
    const Bytes a = {1, 2, 3};
    EXPECT_TRUE(ConstantTimeEqual(a, Bytes{1, 2, 3}));
    EXPECT_FALSE(ConstantTimeEqual(a, Bytes{1, 2, 4}));
    // The shorter value is a prefix of the longer one, so comparing the common bytes alone would
    // wrongly accept it.
    EXPECT_FALSE(ConstantTimeEqual(a, Bytes{1, 2}));
    EXPECT_TRUE(ConstantTimeEqual({}, {}));
}

}  // namespace
}  // namespace ta::services
