#pragma once
#include <cstdint>
#include <random>

namespace ta {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed) : engine_(seed) {}
    void Seed(uint64_t seed) { engine_.seed(seed); }
    // Uniform in [min, max], both ends included.
    float Range(float min, float max);
    int Range(int min, int max);
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

// The current App's random numbers.
namespace Random {
float Range(float min, float max);  // [min, max]
int Range(int min, int max);        // [min, max], both included
float value();
}  // namespace Random

}  // namespace ta
