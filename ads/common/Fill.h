#pragma once

#include <cstdint>
#include <mutex>
#include <random>

namespace ta::ads {

enum class FillMode { all, none, ratio };

// Which ad requests the test-mode network fills. With `ratio`, each request is filled with probability
// `ratio` from a generator seeded with `seed`, so one sequence of requests always fills the same way.
struct FillSettings {
    FillMode mode = FillMode::all;
    double ratio = 1.0;
    std::uint64_t seed = 1;
};

// Decides, request by request and in the order of the requests, whether one is filled.
class FillDecider {
public:
    explicit FillDecider(FillSettings settings) : settings_(settings), generator_(settings.seed) {}

    bool NextFills();

private:
    FillSettings settings_;
    std::mutex mutex_;
    std::mt19937_64 generator_;
};

}  // namespace ta::ads
