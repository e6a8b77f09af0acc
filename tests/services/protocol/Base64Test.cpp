/*
 * Checks base64 in both directions against known pairs and the full byte range, that decoding is
 * strict, and how the URL form differs.
 */
#include "services/protocol/Base64.h"

#include <gtest/gtest.h>

namespace ta::services {
namespace {

// The lengths run from 0 to 6, so an input with no, one or two bytes left over after its groups of
// three is met twice or more.
TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(EncodeBase64(AsBytes(plain)), encoded);
        const auto decoded = DecodeBase64(encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(DecodeBase64(EncodeBase64(all)), all);
}

// Zh== would decode to f if the spare bits were ignored: h is 33, binary 100001, and its last four
// bits must be zero, as in g. Zm-_ uses the URL alphabet.
TEST(Base64, RefusesAnythingButOneCanonicalText) {
    for (const char* bad : {"Zg", "Zg=", "Z===", "Zh==", "Zm9=", "Zm9vY===", "Zm9v!A==", " Zg==", "Zg==\n",
                            "=Zg=", "Zg==Zg==", "Zm-_"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(DecodeBase64(bad));
    }
}

TEST(Base64, UrlFormHasNoPaddingAndNoSlashOrPlus) {
    // The first three bytes split into 62, 63, 62, 63, the two values whose characters differ
    // between the forms.
    const Bytes bytes = {0xfb, 0xff, 0xbf, 0x01};
    EXPECT_EQ(EncodeBase64(bytes), "+/+/AQ==");
    EXPECT_EQ(EncodeBase64Url(bytes), "-_-_AQ");
}

}  // namespace
}  // namespace ta::services
