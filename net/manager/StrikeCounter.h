#pragma once
#include <cstddef>
#include <deque>

namespace ta::net {

// Counts a peer's malformed messages over a sliding window. One bad packet is dropped and
// logged; a peer that keeps sending them is cut off.
class StrikeCounter {
public:
    static constexpr std::size_t kLimit = 10;
    static constexpr double kWindowSeconds = 10.0;

    // True when this strike reaches the limit within the window.
    bool Add(double now);
    std::size_t Count() const { return times_.size(); }

private:
    std::deque<double> times_;
};

}  // namespace ta::net
