#include <gtest/gtest.h>

#include <cmath>

#include "tests/net/support/Joined.h"

namespace ta::net::test {
namespace {

struct Case {
    const char* name;
    double latency;
    double jitter;
    double tolerance;  // what the frame (1/60 s) leaves of a round trip's asymmetry
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

struct NetworkClock : ::testing::TestWithParam<Case> {};

TEST_P(NetworkClock, EveryClientKeepsTheHostsTimeAndAStampedCallShowsTheOneWayDelay) {
    const Case& c = GetParam();
    NetworkSimulatorConfig link;
    link.latency = c.latency;
    link.jitter = c.jitter;
    link.seed = 99;
    std::cout << "simulator seed " << link.seed << "\n";
    NetWorld w({.clients = 2, .simulator = link});
    w.Step(1.3);  // the clients' Apps have run for a while: their clocks differ from the host's session
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.JoinAll());
    w.Step(3.0);
    NetworkManager& host = w.host().nm();
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        NetworkManager& client = w.client(i).nm();
        EXPECT_NEAR(client.LocalTime(), host.LocalTime(), c.tolerance);
        EXPECT_EQ(client.ServerTime(), client.LocalTime());
    }

    // As the ping indicator uses it: the host stamps its time into a client call.
    Probe& tank = PlayerProbe(w.host(), 0);
    tank.EchoClientRpc({}, host.LocalTime(), 0);
    const double sent = host.LocalTime();
    EXPECT_EQ(tank.echoReceivedAt, sent) << "on the host the call runs at once";
    w.Step(c.latency + c.jitter + 0.1);
    for (int i = 1; i <= 2; ++i) {
        const double oneWay = PlayerProbe(w.client(i), 0).echoReceivedAt - sent;
        EXPECT_NEAR(oneWay, c.latency + c.jitter / 2, c.tolerance + c.jitter / 2 + 1.0 / 60) << "client " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, NetworkClock,
                         ::testing::Values(Case{"loopback", 0, 0, 0.009}, Case{"latency100ms", 0.1, 0, 0.009},
                                           Case{"latency100msJitter10ms", 0.1, 0.01, 0.012}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ta::net::test
