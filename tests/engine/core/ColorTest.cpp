/*
 * Checks the conversion between colours and HTML hex codes in both directions. Parsing needs a
 * leading # and reports success separately from its output, while writing leaves the # out, so a
 * round trip has to add it back.
 */
#include <gtest/gtest.h>

#include "engine/core/Color.h"

namespace ta {
namespace {

TEST(ColorUtility, ParsesHtmlCodes) {
    struct Case {
        const char* text;
        bool ok;
        Color c;
    };
    // After the # come six digits, or eight with alpha; the rejected codes have 0, 5, 7 and 9.
    // Without an alpha part the colour is opaque, and 80 in hex is 128 / 255.
    const Case cases[] = {
        {"#FF0000", true, {1, 0, 0, 1}},
        {"#00ff00", true, {0, 1, 0, 1}},
        {"#0000FF80", true, {0, 0, 1, 128 / 255.0f}},
        {"#FFFFFF00", true, {1, 1, 1, 0}},
        {"", false, {}},
        {"#", false, {}},
        {"FF0000", false, {}},
        {"#FF000", false, {}},
        {"#FF00000", false, {}},
        {"#GG0000", false, {}},
        {"#FF0000FFF", false, {}},
        {"red", false, {}},
        {" #FF0000", false, {}},
    };
    for (const auto& c : cases) {
        // A start value that no good case produces, so a failed parse that wrote anything would
        // show.
        Color out{0.25f, 0.25f, 0.25f, 0.25f};
        EXPECT_EQ(ColorUtility::TryParseHtmlString(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(out.r, c.c.r, 1e-6f) << c.text;
            EXPECT_NEAR(out.g, c.c.g, 1e-6f) << c.text;
            EXPECT_NEAR(out.b, c.c.b, 1e-6f) << c.text;
            EXPECT_NEAR(out.a, c.c.a, 1e-6f) << c.text;
        } else {
            EXPECT_EQ(out, Color(0.25f, 0.25f, 0.25f, 0.25f)) << "a failed parse leaves the colour alone";
        }
    }
}

TEST(ColorUtility, WritesHtmlCodes) {
    // Channels are rounded to the nearest byte: 0.5 * 255 = 127.5 becomes 128, which is 80 in hex.
    EXPECT_EQ(ColorUtility::ToHtmlStringRGB({1, 0.5f, 0}), "FF8000");
    EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({0, 0, 0, 0}), "00000000");
    Color back;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString("#" + ColorUtility::ToHtmlStringRGBA({0.2f, 0.4f, 0.6f, 0.8f}), back));
    // 0.2 * 255 = 51 and 0.8 * 255 = 204, so both survive the trip through text exactly.
    EXPECT_EQ(back.R8(), 51);
    EXPECT_EQ(back.A8(), 204);
}

}  // namespace
}  // namespace ta
