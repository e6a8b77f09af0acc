#pragma once
#include <cstdint>

#include "net/transport/Transport.h"

namespace ta::net {

// Bad-network settings for a transport's outgoing packets. All zero: a perfect link.
struct NetworkSimulatorConfig {
    double latency = 0;          // one way, seconds
    double jitter = 0;           // extra delay, uniform in [0, jitter]
    double loss = 0;             // chance that a packet is lost, 0 to 1
    double duplicate = 0;        // chance that an unreliable packet arrives twice
    double reorder = 0;          // chance that an unreliable packet is held back by reorderDelay
    double reorderDelay = 0.05;  // long enough to let a few later packets overtake it
    // A reliable packet is never lost: each loss drawn for it stands for one retransmission
    // and delays it by this much, and everything after it waits behind it, as on a real link.
    double retransmitDelay = 0.1;
    std::uint64_t seed = 1;

    bool Perfect() const {
        return latency == 0 && jitter == 0 && loss == 0 && duplicate == 0 && reorder == 0;
    }
};

// splitmix64: the same sequence from a seed on every compiler and platform, which the
// standard distributions do not promise.
class SimRandom {
public:
    explicit SimRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // Uniform in [0, 1).
    double Unit();
    bool Chance(double p) { return p > 0 && Unit() < p; }

private:
    std::uint64_t state_;
};

// How one packet travels: lost (copies == 0), once, or twice, each copy with its delay.
struct SimulatedDelivery {
    int copies = 1;
    double delay[2] = {0, 0};
};

class NetworkSimulator {
public:
    explicit NetworkSimulator(const NetworkSimulatorConfig& config) : config_(config), random_(config.seed) {}

    SimulatedDelivery Plan(Channel channel);
    // The mean one-way delay a peer would measure; round trip is the sum of both ends'.
    double MeanOneWay() const { return config_.latency + config_.jitter / 2; }
    const NetworkSimulatorConfig& Config() const { return config_; }

private:
    double BaseDelay();

    NetworkSimulatorConfig config_;
    SimRandom random_;
};

}  // namespace ta::net
