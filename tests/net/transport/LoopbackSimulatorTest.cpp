/*
 * Checks what the loopback transport delivers when its simulator delays, loses, duplicates and
 * reorders packets. Run builds a host and a client, exchanges numbered texts between them, and
 * leaves both logs in received besides returning a trace. One test holds the logs against the
 * rules of each channel, another compares whole traces to show that the seed decides the traffic,
 * and the last asks the simulator directly. Before a test calls Run again it clears the nodes and
 * the clock, while the hub stays.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/net/transport/LoopbackFixture.h"

namespace ta::net {
namespace {

using test::Bytes;
using Type = TransportEventType;

// Seeds to run; TA_NET_SEED=<n> runs only that one, to replay a failure.
std::vector<std::uint64_t> Seeds() {
    // Text that is not a number reads as 0, so seed 0 is then run.
    if (const char* s = std::getenv("TA_NET_SEED")) return {std::strtoull(s, nullptr, 10)};
    return {1, 2, 3, 20240601, 987654321};
}

NetworkSimulatorConfig Rough(std::uint64_t seed) {
    return {.latency = 0.05, .jitter = 0.04, .loss = 0.2, .duplicate = 0.1, .reorder = 0.1, .seed = seed};
}

// Both ends send numbered packets on both channels every frame for ten seconds of a bad
// network, then the network drains. Returns the trace of what each end received, with times.
class Traffic : public test::LoopbackFixture {
protected:
    static constexpr int kFrames = 600;
    static constexpr int kPerFrame = 2;

    std::string Run(NetworkSimulatorConfig hostSim, NetworkSimulatorConfig clientSim) {
        auto& host = Add({.simulator = hostSim});
        auto& client = Add({.simulator = clientSim});
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(host->StartServer());
        EXPECT_TRUE(client->StartClient());
        while (client->State() != TransportState::Connected && now < 5) Step();
        EXPECT_EQ(client->State(), TransportState::Connected);
        // The number runs on across frames: frame 0 sends 0 and 1, the last frame 1198 and 1199.
        int n = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            for (int i = 0; i < kPerFrame; ++i, ++n) {
                const auto text = Bytes(std::to_string(n));
                for (Channel ch : {Channel::ReliableOrdered, Channel::UnreliableSequenced}) {
                    // The 1 is the host's id for its only client, and the expected Sent depends on
                    // it.
                    EXPECT_EQ(host->Send(1, ch, text), SendResult::Sent);
                    EXPECT_EQ(client->Send(kServerPeer, ch, text), SendResult::Sent);
                }
            }
            Step();
        }
        // Long enough for the slowest reliable packet the simulator can make.
        StepFor(3.0);
        std::ostringstream trace;
        for (auto* node : {&host, &client}) {
            for (const auto& e : node->log.events) {
                trace << static_cast<int>(e.type) << ' ' << static_cast<int>(e.channel) << ' '
                      << std::string(e.data.begin(), e.data.end()) << '\n';
            }
            trace << "--\n";
        }
        // These point into nodes, so they are valid only until nodes is cleared.
        received = {&host.log, &client.log};
        return trace.str();
    }

    std::vector<const test::EventLog*> received;
};

TEST_F(Traffic, ReliableStaysCompleteAndOrderedUnreliableStaysSequenced) {
    for (std::uint64_t seed : Seeds()) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with TA_NET_SEED)");
        nodes.clear();
        now = 0;
        // XOR with a non-zero constant always changes the value, so the two ends never share a
        // seed.
        Run(Rough(seed), Rough(seed ^ 0x5EED));

        const int sent = kFrames * kPerFrame;
        std::vector<std::string> all;
        for (int i = 0; i < sent; ++i) all.push_back(std::to_string(i));
        for (const auto* log : received) {
            EXPECT_EQ(log->Texts(Channel::ReliableOrdered), all);
            const auto unreliable = log->Texts(Channel::UnreliableSequenced);
            std::cout << "[ seed     ] " << seed << ": unreliable delivered " << unreliable.size() << "/"
                      << sent << "\n";
            for (std::size_t i = 1; i < unreliable.size(); ++i) {
                ASSERT_LT(std::stoi(unreliable[i - 1]), std::stoi(unreliable[i]))
                    << "stale or duplicate delivered";
            }
            // 20% loss plus what arrives too late behind a newer packet, but far from all.
            EXPECT_LT(unreliable.size(), sent * 0.85);
            EXPECT_GT(unreliable.size(), sent * 0.4);
        }
    }
}

TEST_F(Traffic, SameSeedSameTrafficOtherSeedOtherTraffic) {
    const std::string first = Run(Rough(42), Rough(43));
    nodes.clear();
    now = 0;
    const std::string again = Run(Rough(42), Rough(43));
    nodes.clear();
    now = 0;
    // Only the host's seed differs, and that alone must be enough to alter the trace.
    const std::string other = Run(Rough(44), Rough(43));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST(NetworkSimulator, ReliableIsNeverLostOnlyDelayed) {
    // With loss at 1.0 every draw loses the packet, the extreme case for both channels.
    NetworkSimulator sim({.latency = 0.01, .loss = 1.0, .retransmitDelay = 0.1, .seed = 5});
    const SimulatedDelivery d = sim.Plan(Channel::ReliableOrdered);
    EXPECT_EQ(d.copies, 1);
    // Leaving jitter aside, a delay above 1.0 takes at least ten retransmissions: 0.01 + 10 * 0.1
    // = 1.01.
    EXPECT_GT(d.delay[0], 1.0) << "every drawn loss adds one retransmission";
    EXPECT_EQ(sim.Plan(Channel::UnreliableSequenced).copies, 0);
}

}  // namespace
}  // namespace ta::net
