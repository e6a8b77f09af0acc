// The ping indicator: the host's stamp every 2.5 s, and the signal symbol each peer raises for the
// delay it measures.
#include <cmath>
#include <limits>

#include "tests/game/runtime/RuntimeTestSupport.h"

namespace {

using runtime_test::Match;
using runtime_test::Peer;

int Raised(Peer& p) {
    PingerScript& pinger = *p.pinger();
    for (std::size_t i = 0; i < pinger.pingSprites.size(); ++i)
        if (pinger.connection == pinger.pingSprites[i]) {
            // The chosen symbol is drawn over the others.
            EXPECT_EQ(&pinger.pingSprites[i]->transform(), &pinger.transform().GetChild(pinger.transform().childCount() - 1));
            return static_cast<int>(i);
        }
    return -1;
}

TEST(PingSignal, ThresholdsAreStrict) {
    struct Case {
        float pingTime;
        int index;
    };
    for (const Case c : {Case{0, 3}, {99.9f, 3}, {100, 2}, {199.9f, 2}, {200, 1}, {349.9f, 1}, {350, 0}, {5000, 0},
                         {std::numeric_limits<float>::quiet_NaN(), 0}})
        EXPECT_EQ(PingerScript::SignalIndex(c.pingTime), c.index) << c.pingTime;
}

// One way delay of the link -> the symbol a client shows (twice the delay against the thresholds).
TEST(PingSignal, OnALinkWithSetLatencyEachLevelShows) {
    struct Case {
        double oneWay;
        int index;
    };
    for (const Case c : {Case{0.015, 3}, {0.07, 2}, {0.13, 1}, {0.2, 0}}) {
        ta::net::NetworkSimulatorConfig sim;
        sim.latency = c.oneWay;
        Match m(1, sim);
        ASSERT_TRUE(m.Start()) << c.oneWay;
        m.Step(3, 1.0 / 120);  // the clock settles, then the next stamps arrive
        m.client(1).log->Clear();
        m.Step(2.6, 1.0 / 120);
        EXPECT_EQ(Raised(m.client(1)), c.index) << "one way " << c.oneWay << " s, pingTime " << m.client(1).pinger()->pingTime;
        EXPECT_NEAR(m.client(1).pinger()->pingTime, 2000 * c.oneWay, 30) << c.oneWay;
        EXPECT_TRUE(m.client(1).log->Contains(ta::LogLevel::Info, "Ping: ")) << c.oneWay;
        EXPECT_EQ(Raised(m.host()), 3) << "the host's own stamp comes back at once";
    }
}

TEST(PingSignal, TheHostStampsEveryTwoAndAHalfSeconds) {
    Match m(1);
    ASSERT_TRUE(m.Start());
    const int before = m.host().tap->Count(match::ping::PingCLientClientRpc.id);
    m.Step(10);
    const int stamps = m.host().tap->Count(match::ping::PingCLientClientRpc.id) - before;
    EXPECT_GE(stamps, 4);
    EXPECT_LE(stamps, 5);
    EXPECT_EQ(m.client(1).tap->Count(match::ping::PingClientsServerRpc.id), 0) << "only the owner fires";
}

}  // namespace
