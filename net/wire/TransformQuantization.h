#pragma once
#include <cstdint>

#include "net/serialize/WireVec3.h"

namespace ta::net {

// Millimetres: far finer than a pixel at any zoom of the arena, and an arena-sized
// coordinate still packs into three bytes.
inline constexpr float kPositionStep = 0.001f;

// Rounds to the nearest step; values beyond the 32-bit range (and NaN, as 0) are clamped
// so a runaway transform cannot produce undefined conversions.
std::int32_t QuantizePosition(float v);
float DequantizePosition(std::int32_t q);

// Degrees, any range, to 1/65536 of a turn and back into [0, 360).
std::uint16_t QuantizeAngle(float degrees);
float DequantizeAngle(std::uint16_t q);

}  // namespace ta::net
