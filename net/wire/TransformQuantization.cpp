/*
 * Converts positions and angles between floats and the integers carried by transform updates.
 * Positions saturate at the ends of their range, while angles wrap around.
 */
#include "net/wire/TransformQuantization.h"

#include <cmath>
#include <limits>

namespace ta::net {

std::int32_t QuantizePosition(float v) {
    // NaN compares false with both limits below and would otherwise reach the cast. Infinities
    // need no such test, as the limits catch them.
    if (std::isnan(v)) return 0;
    const double steps = std::round(static_cast<double>(v) / kPositionStep);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (steps <= lo) return std::numeric_limits<std::int32_t>::min();
    if (steps >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(steps);
}

float DequantizePosition(std::int32_t q) {
    return static_cast<float>(q * static_cast<double>(kPositionStep));
}

std::uint16_t QuantizeAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0;
    double turns = static_cast<double>(degrees) / 360.0;
    // Leaves the fraction of a turn, also for negative angles: -90 degrees is -0.25, minus its
    // floor of -1 gives 0.75, sent as 49152 and read back as 270.
    turns -= std::floor(turns);
    // Rounding may give exactly one whole turn; modulo folds it back to 0.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(std::llround(turns * 65536.0)) & 0xFFFF);
}

float DequantizeAngle(std::uint16_t q) {
    return static_cast<float>(q * (360.0 / 65536.0));
}

}  // namespace ta::net
