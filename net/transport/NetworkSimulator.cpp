/*
 * Decides how many copies of a packet travel and how late each one is, drawing from one seeded
 * generator. The draws are consumed in call order, so adding, removing or reordering one changes
 * every later outcome for that seed.
 */
#include "net/transport/NetworkSimulator.h"

namespace ta::net {
namespace {

// With loss set to 1 a reliable packet would never arrive; real links give up long before.
constexpr int kMaxRetransmissions = 16;

}  // namespace

std::uint64_t SimRandom::Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double SimRandom::Unit() {
    // Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 -
    // 2^-53.
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

double NetworkSimulator::BaseDelay() {
    double d = config_.latency;
    if (config_.jitter > 0) d += random_.Unit() * config_.jitter;
    return d;
}

SimulatedDelivery NetworkSimulator::Plan(Channel channel) {
    SimulatedDelivery out;
    if (config_.Perfect()) return out;
    if (channel == Channel::ReliableOrdered) {
        double d = BaseDelay();
        // With latency 0.05, no jitter and two losses drawn, the delay is 0.05 + 2 * 0.1 = 0.25.
        for (int i = 0; i < kMaxRetransmissions && random_.Chance(config_.loss); ++i)
            d += config_.retransmitDelay;
        out.delay[0] = d;
        return out;
    }
    if (random_.Chance(config_.loss)) {
        out.copies = 0;
        return out;
    }
    out.delay[0] = BaseDelay();
    if (random_.Chance(config_.reorder)) out.delay[0] += config_.reorderDelay;
    if (random_.Chance(config_.duplicate)) {
        out.copies = 2;
        // The second copy draws its own jitter and skips the reorder delay, so it can arrive
        // first.
        out.delay[1] = BaseDelay();
    }
    return out;
}

}  // namespace ta::net
