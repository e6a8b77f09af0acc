#pragma once
#include <cstdint>
#include <string>

// How the in-match screens write numbers.
namespace ratio_text {

// A kill/death ratio cell: the kill count while there are no deaths, a whole ratio without decimals,
// anything else with one decimal, rounded half away from zero ("0.7", "1.5").
std::string KillDeathCell(std::int32_t kills, std::int32_t deaths, float kd);

// One digit after the decimal point, rounding the shortest decimal form of the value half away
// from zero, so 0.35f shows "0.4" as a player would expect.
std::string OneDecimal(float value);

// A number in its shortest form that reads back to the same value ("0.06", "60.000000000000014").
std::string Shortest(double value);

}  // namespace ratio_text
