#include "engine/core/Random.h"

#include "engine/core/App.h"

namespace ta {

float RandomSource::Range(float min, float max) {
    if (min > max) std::swap(min, max);
    // Draw on a closed interval: 2^24 evenly spaced steps, both ends reachable.
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    return min + (max - min) * (static_cast<float>(d(engine_)) / static_cast<float>(1u << 24));
}

int RandomSource::Range(int min, int max) {
    if (min > max) std::swap(min, max);
    std::uniform_int_distribution<int> d(min, max);
    return d(engine_);
}

namespace Random {
float Range(float min, float max) { return App::Current().random.Range(min, max); }
int Range(int min, int max) { return App::Current().random.Range(min, max); }
float value() { return App::Current().random.Value(); }
}  // namespace Random

}  // namespace ta
