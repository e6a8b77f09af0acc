/*
 * Checks the float maths the engine builds on: rounding, z-axis headings, Euler angle round trips,
 * quaternion interpolation and a few vector operations. Each test stands alone and compares
 * computed results with hand-worked values, within a tolerance where trigonometry is involved.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace ta {
namespace {

TEST(Mathf, RoundsHalfToEven) {
    struct Case {
        float in;
        int out;
    };
    for (auto c : {Case{59.5f, 60}, {58.5f, 58}, {72.6f, 73}, {29.5f, 30}, {29.4f, 29}, {0.5f, 0}, {1.5f, 2},
                   {-0.5f, 0}, {-1.5f, -2}, {10.0f, 10}}) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        // For -0.5 a result of negative zero would also pass, since it compares equal to 0.0f.
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
}

TEST(Quaternion, EulerZTurnsUpAxis) {
    // A heading towards (x, y) is atan2(y, x) in degrees minus 90, about z.
    struct Case {
        Vector3 dir;
    };
    for (auto c : {Case{{1, 0, 0}}, {{0, 1, 0}}, {{-1, 0, 0}}, {{0, -1, 0}}, {{1, 1, 0}}, {{-3, 2, 0}}}) {
        float deg = std::atan2(c.dir.y, c.dir.x) * Mathf::Rad2Deg - 90.0f;
        // For (1, 0) atan2 gives 0, so deg is -90, and turning up by -90 about z gives (1, 0).
        Vector3 up = Quaternion::Euler(0, 0, deg) * Vector3::up();
        EXPECT_TRUE(Approximately(up, c.dir.normalized())) << deg;
    }
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    // 200 and 359 must come back as themselves, not as -160 and -1.
    for (float z : {0.0f, 45.0f, 90.0f, 179.0f, 200.0f, 359.0f}) {
        EXPECT_NEAR(Quaternion::Euler(0, 0, z).eulerAngles().z, z, 1e-3f) << z;
    }
    Vector3 e = Quaternion::Euler(10, 20, 30).eulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-3f);
    EXPECT_NEAR(e.y, 20, 1e-3f);
    EXPECT_NEAR(e.z, 30, 1e-3f);
}

TEST(Quaternion, LerpIsNormalisedAndTakesShortWay) {
    Quaternion a = Quaternion::Euler(0, 0, 350), b = Quaternion::Euler(0, 0, 10);
    Quaternion mid = Quaternion::Lerp(a, b, 0.5f);
    EXPECT_NEAR(Quaternion::Dot(mid, mid), 1.0f, 1e-5f);
    // Halfway from 350 to 10 is 0 the short way; the long way would pass through 180.
    EXPECT_NEAR(Quaternion::Angle(mid, Quaternion::identity()), 0.0f, 1e-2f);
    EXPECT_EQ(Quaternion::Lerp(a, b, 2.0f), b);  // t is clamped
}

TEST(Quaternion, LookAndFromTo) {
    Quaternion q = Quaternion::FromToRotation(Vector3::up(), {1, 0, 0});
    EXPECT_TRUE(Approximately(q * Vector3::up(), {1, 0, 0}));
    // Opposite vectors have a zero cross product, so the rotation axis can't be taken from it.
    Quaternion opposite = Quaternion::FromToRotation(Vector3::up(), Vector3::down());
    EXPECT_TRUE(Approximately(opposite * Vector3::up(), Vector3::down()));
    Quaternion look = Quaternion::LookRotation({0, 0, 1}, {1, 0, 0});
    EXPECT_TRUE(Approximately(look * Vector3::up(), {1, 0, 0}));
    EXPECT_EQ(Quaternion::AngleAxis(90, Vector3::forward()), Quaternion::Euler(0, 0, 90));
}

TEST(Vector, Basics) {
    EXPECT_EQ(Vector2::Reflect({1, -1}, {0, 1}), Vector2(1, 1));
    EXPECT_FLOAT_EQ(Vector2(3, 4).magnitude(), 5.0f);
    // A zero vector has no length to divide by and must give zero, not NaN.
    EXPECT_EQ(Vector2().normalized(), Vector2::zero());
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), Vector3(3, 0, 0));
}

}  // namespace
}  // namespace ta
