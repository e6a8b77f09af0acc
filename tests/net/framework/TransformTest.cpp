#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "net/sync/SnapshotInterpolator.h"
#include "net/sync/SnapshotLink.h"
#include "tests/net/support/Joined.h"

namespace ta::net::test {
namespace {

constexpr double kTick = 1.0 / 20;
constexpr double kFrame = 1.0 / 60;

// ---- the interpolator alone ----------------------------------------------------------------------

struct Played {
    std::vector<double> at;
    std::vector<float> x;
};

// A sample every tick of x = t (one unit per second) except where `keep` says no; played at 60 fps.
template <class Keep>
Played PlayLine(double seconds, Keep keep) {
    SnapshotInterpolator in;
    in.Configure(kTick, 3);
    Played out;
    double nextSample = 0;
    for (double t = 0; t < seconds; t += kFrame) {
        // The small margin absorbs rounding in the summed times, so that a sample due on this very
        // frame is not put off to the next one.
        while (nextSample <= t + 1e-9) {
            const int n = static_cast<int>(std::lround(nextSample / kTick));
            // A lost sample is skipped but its time still passes, which leaves a real gap in the
            // timestamps.
            if (keep(n)) in.Add({nextSample, {static_cast<float>(nextSample), 0, 0}, 0}, {});
            nextSample += kTick;
        }
        if (auto s = in.Advance(kFrame)) {
            out.at.push_back(t);
            out.x.push_back(s->position.x);
        }
    }
    return out;
}

TEST(SnapshotInterpolator, PlaysSteadilyAFewTicksBehindAndBridgesLostSamples) {
    struct Case {
        const char* name;
        bool (*keep)(int);
    };
    // The longest gap comes from two losses in a row: with samples 4 and 5 gone, 3 and 6 are three
    // ticks apart, or 0.1 s, as long as the configured delay.
    const Case cases[] = {{"every sample", [](int) { return true; }},
                          {"every fourth lost", [](int n) { return n % 4 != 3; }},
                          {"two in a row lost", [](int n) { return n % 10 != 4 && n % 10 != 5; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played p = PlayLine(3.0, c.keep);
        ASSERT_GT(p.x.size(), 100u);
        // The first 60 shown frames, one second, are left out to let the playback settle.
        for (std::size_t i = 60; i < p.x.size(); ++i) {
            // An even step is 1/60, about 0.0167 units, so the limits are roughly 0.0117 and
            // 0.0217.
            const double step = p.x[i] - p.x[i - 1];
            EXPECT_GT(step, kFrame * 0.7) << "at " << p.at[i];
            EXPECT_LT(step, kFrame * 1.3) << "at " << p.at[i];
            // Position equals time on this line, so the difference is the playback delay in
            // seconds: 0.1, give or take one tick.
            const double lag = p.at[i] - p.x[i];
            EXPECT_NEAR(lag, 3 * kTick, kTick) << "at " << p.at[i];
        }
    }
}

TEST(SnapshotInterpolator, AfterAPauseItStaysPutInsteadOfGlidingAcrossIt) {
    SnapshotInterpolator in;
    in.Configure(kTick, 3);
    // At rest at x = 0 until t = 1, silence, then moving at one unit per second from t = 3.
    double t = 0;
    std::vector<std::pair<double, float>> shown;
    TransformSnapshot now{};
    for (; t < 4.0; t += kFrame) {
        const int n = static_cast<int>(std::lround(t / kTick));
        // Frames on a tick differ from it by almost nothing and those in between by a whole frame,
        // so half a frame separates them.
        const bool tick = std::abs(t - n * kTick) < kFrame / 2;
        if (tick && t <= 1.0) in.Add({t, {0, 0, 0}, 0}, now);
        if (tick && t >= 3.0) in.Add({t, {static_cast<float>(t - 3.0), 0, 0}, 0}, now);
        if (auto s = in.Advance(kFrame)) now = *s;
        shown.emplace_back(t, now.position.x);
    }
    for (const auto& [at, x] : shown) {
        // The tank must not move before about 3.067 s. The stretch up to 3.5 s is left open for it
        // to catch up, and at 3.6 s it should be near 0.5.
        if (at < 3.0 + 2 * kTick) {
            EXPECT_FLOAT_EQ(x, 0) << "at " << at;
        } else if (at > 3.5) {
            EXPECT_NEAR(x, at - 3.0 - 3 * kTick, 2 * kTick) << "at " << at;
        }
    }
}

// ---- over the network ----------------------------------------------------------------------------

std::uint64_t Seed() {
    // TA_NET_SEED is read as a decimal number. Text that does not start with a number gives seed
    // 0.
    const char* env = std::getenv("TA_NET_SEED");
    return env ? std::strtoull(env, nullptr, 10) : 1234567;
}

constexpr float kRadius = 3;
constexpr double kOmega = 1.0;  // radians per second: 3 units per second along the circle

Vector3 OnCircle(double t, double phase) {
    return {kRadius * static_cast<float>(std::cos(kOmega * t + phase)),
            kRadius * static_cast<float>(std::sin(kOmega * t + phase)), 0};
}

struct Track {
    std::vector<Vector3> seen;
};

// Remote tanks at 100 ms of latency with 5% loss: both the host's tank (one hop to a client) and a
// client's tank (two hops, through the host) follow their path closely and evenly, and come to
// rest exactly where their owner left them.
TEST(TransformSync, RemoteTanksMoveSmoothlyAtATenthOfASecondOfLatencyAndFivePercentLoss) {
    const std::uint64_t seed = Seed();
    std::cout << "simulator seed " << seed << " (TA_NET_SEED overrides)\n";
    NetworkSimulatorConfig link;
    link.latency = 0.1;
    link.loss = 0.05;
    link.seed = seed;
    NetWorld w({.clients = 2, .simulator = link});
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.JoinAll());
    w.Step(0.5);

    // These are the owners' own copies, the ones the test moves. The views below are the copies of
    // the same tanks on other peers.
    Transform& hostTank = PlayerProbe(w.host(), 0).transform();
    Transform& clientTank = PlayerProbe(w.client(1), 1).transform();
    Transform& hostTurret = *hostTank.Find("Turret");
    struct View {
        const char* name;
        Transform* t;
        double phase;
    };
    // The phase also tells whose tank a view shows: 0 is the host's and 2 is client 1's. The check
    // at rest relies on this.
    const View views[] = {{"host's tank on client 1", &PlayerProbe(w.client(1), 0).transform(), 0},
                          {"host's tank on client 2", &PlayerProbe(w.client(2), 0).transform(), 0},
                          {"client 1's tank on the host", &PlayerProbe(w.host(), 1).transform(), 2},
                          {"client 1's tank on client 2", &PlayerProbe(w.client(2), 1).transform(), 2}};
    std::vector<Track> tracks(std::size(views));

    const double moving = 8.0;
    double t = 0;
    for (; t < moving; t += kFrame) {
        hostTank.SetPosition(OnCircle(t, 0));
        hostTank.SetRotation(Quaternion::Euler(0, 0, static_cast<float>(t * 57.29578)));
        hostTurret.SetLocalRotation(Quaternion::Euler(0, 0, static_cast<float>(t * 90)));
        clientTank.SetPosition(OnCircle(t, 2));
        // Steps exactly one frame, so that each track gets one position per frame.
        w.Step(kFrame, kFrame);
        for (std::size_t v = 0; v < std::size(views); ++v) tracks[v].seen.push_back(views[v].t->position());
    }

    const double speed = kRadius * kOmega;
    for (std::size_t v = 0; v < std::size(views); ++v) {
        SCOPED_TRACE(views[v].name);
        const auto& seen = tracks[v].seen;
        int stalls = 0;
        for (std::size_t i = 120; i < seen.size(); ++i) {  // after two seconds of warm-up
            const double step = Vector3::Distance(seen[i], seen[i - 1]);
            // An even step is 3 / 60 = 0.05 units, so a jump starts at 0.0675 and a stall lies
            // below 0.025.
            ASSERT_LT(step, speed * kFrame * 1.35) << "a jump at frame " << i;
            stalls += step < speed * kFrame * 0.5;
            // A straight line between two points cuts inside the circle. Over one tick that is
            // only about 0.0004 units, so 0.02 leaves room for lost samples.
            ASSERT_NEAR(seen[i].magnitude(), kRadius, 0.02) << "off the path at frame " << i;
            // How far behind the owner: the angle it shows against the angle at that time.
            const double shown = std::atan2(seen[i].y, seen[i].x) - views[v].phase;
            // Position i was recorded after its frame had been stepped, hence i + 1.
            const double now = kOmega * (static_cast<double>(i + 1) * kFrame);
            // atan2 wraps at half a turn while the time keeps growing, so whole turns are removed.
            // With phase 0, an angle of 3.8 shown at time 4 comes back as about -2.48; the
            // difference of 6.48 becomes a lag of 0.2 s.
            const double lag = std::remainder(now - shown, 2 * Mathf::PI) / kOmega;
            // One hop alone takes 0.1 s, so a smaller lag would mean a wrong measurement. The
            // upper limit also has to hold for the two hops of client 1's tank.
            ASSERT_GT(lag, 0.1) << "frame " << i;
            ASSERT_LT(lag, 0.5) << "frame " << i;
        }
        // Eight seconds are about 480 frames, which allows four stalls.
        EXPECT_LE(stalls, static_cast<int>(seen.size() / 100)) << "frames that barely moved";
    }

    // At rest: every view ends where its owner stopped.
    w.Step(2.0);
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        const Vector3 owner = v.phase == 0 ? hostTank.position() : clientTank.position();
        EXPECT_LT(Vector3::Distance(v.t->position(), owner), 0.001f);
    }
    const float turret = PlayerProbe(w.client(2), 0).transform().Find("Turret")->localEulerAngles().z;
    // DeltaAngle compares across the wrap, so 359.999 and 0.001 degrees count as close.
    EXPECT_LT(std::abs(Mathf::DeltaAngle(turret, hostTurret.localEulerAngles().z)), 0.01f);
}

// A client that joins while tanks move gets their whole state at once (the link's first snapshot
// carries absolute poses) and follows them from there.
TEST(TransformSync, ALateJoinerTakesTheFullStateAndFollows) {
    NetworkSimulatorConfig link;
    link.latency = 0.05;
    link.loss = 0.05;
    link.seed = Seed();
    NetWorld w({.clients = 2, .simulator = link});
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.Join(1));
    Transform& hostTank = PlayerProbe(w.host(), 0).transform();
    Transform& clientTank = PlayerProbe(w.client(1), 1).transform();
    clientTank.SetPosition({-3, 1, 0});
    clientTank.Find("Turret")->SetLocalRotation(Quaternion::Euler(0, 0, 75));
    double t = 0;
    auto drive = [&](double seconds) {
        for (double end = t + seconds; t < end; t += kFrame) {
            hostTank.SetPosition(OnCircle(t, 0));
            w.Step(kFrame, kFrame);
        }
    };
    drive(1.0);
    ASSERT_TRUE(w.client(2).nm().StartClient());
    drive(1.5);
    ASSERT_TRUE(w.client(2).nm().IsConnectedClient());
    const SnapshotLink* toLate = w.host().nm().Session().Transforms().LinkTo(2);
    ASSERT_NE(toLate, nullptr);
    EXPECT_TRUE(toLate->Acknowledged().has_value());
    Transform& seen = PlayerProbe(w.client(2), 1).transform();
    EXPECT_LT(Vector3::Distance(seen.position(), Vector3(-3, 1, 0)), 0.001f) << "a client's resting tank";
    EXPECT_NEAR(Mathf::DeltaAngle(seen.Find("Turret")->localEulerAngles().z, 75), 0, 0.01f);
    Transform& moving = PlayerProbe(w.client(2), 0).transform();
    EXPECT_NEAR(moving.position().magnitude(), kRadius, 0.02f) << "the host's moving tank, on its path";
}

NetworkSimulatorConfig Jittery(double latency, double jitter, double reorder) {
    NetworkSimulatorConfig link;
    link.latency = latency;
    link.jitter = jitter;
    link.reorder = reorder;
    link.seed = Seed();
    return link;
}

// Snapshots still on their way when an object is despawned name a transform the receiver no
// longer has: they are dropped quietly, and nothing else suffers.
TEST(TransformSync, ADespawnedObjectsEntriesAreIgnored) {
    NetWorld w({.clients = 1, .simulator = Jittery(0.05, 0.05, 0.2)});
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.JoinAll());
    Ref<Probe> extra(SpawnFromTemplate(w.host(), "Tank", {2, 2, 0}));
    Transform& hostTank = PlayerProbe(w.host(), 0).transform();
    double t = 0;
    for (int round = 0; round < 3; ++round) {
        for (int f = 0; f < 30; ++f, t += kFrame) {
            if (extra) extra->transform().SetPosition(OnCircle(t, 1));
            hostTank.SetPosition(OnCircle(t, 0));
            w.Step(kFrame, kFrame);
        }
        if (round == 1) extra->GetNetworkObject()->Despawn();
    }
    w.Step(0.5);
    EXPECT_TRUE(w.client(1).nm().IsConnectedClient());
    EXPECT_FALSE(w.client(1).log->Contains(LogLevel::Error, "malformed"));
    EXPECT_FALSE(w.host().log->Contains(LogLevel::Error, "malformed"));
    EXPECT_LT(Vector3::Distance(PlayerProbe(w.client(1), 0).transform().position(), hostTank.position()), 0.001f);
}

// A client keeps sending its tank's transforms until it hears that the host despawned the tank
// (by hand, with a scene load, or to respawn it): the snapshots on their way meanwhile name a
// transform the host no longer has, often as deltas against a state that held it. They are
// honest traffic: the host drops those entries without a strike, and follows the new tank.
TEST(TransformSync, AClientsSnapshotsOfATankTheHostDespawnedAreDroppedWithoutAStrike) {
    enum class End { Despawn, Respawn, SceneLoad };
    const std::pair<const char*, End> cases[] = {
        {"despawned", End::Despawn}, {"respawned", End::Respawn}, {"scene load", End::SceneLoad}};
    for (const auto& entry : cases) {
        // Plain variables, not a structured binding: clang 14 lets no lambda capture one.
        const char* name = entry.first;
        const End end = entry.second;
        SCOPED_TRACE(name);
        NetWorld w({.clients = 1, .simulator = Jittery(0.1, 0.03, 0.1)});
        ASSERT_TRUE(w.StartHost());
        ASSERT_TRUE(w.JoinAll());
        if (end == End::SceneLoad) {  // a second tank that goes with the scene, its player object now
            App& app = *w.host().app;
            GameObject& go = app.Instantiate(*app.FindPrefab("Tank"), {1, 1, 0}, Quaternion::identity());
            go.GetComponent<NetworkObject>()->SpawnAsPlayerObject(1, true);
        }
        ASSERT_TRUE(w.StepUntil([&] {
            const NetworkObject* own = w.client(1).nm().LocalClient().playerObject.get();
            return own != nullptr && own->DestroyWithScene() == (end == End::SceneLoad);
        }));
        double t = 0;
        auto drive = [&](double seconds) {
            for (double stop = t + seconds; t < stop; t += kFrame) {
                if (NetworkObject* own = w.client(1).nm().LocalClient().playerObject.get()) {
                    own->transform().SetPosition(OnCircle(t, 1));
                    own->transform().Find("Turret")->SetLocalRotation(Quaternion::Euler(0, 0, static_cast<float>(t * 90)));
                }
                w.Step(kFrame, kFrame);
            }
        };
        drive(1.0);
        NetworkObject* tank = w.host().nm().ConnectedClients().at(1).playerObject.get();
        ASSERT_NE(tank, nullptr);
        const std::uint64_t oldId = tank->NetworkObjectId();
        if (end == End::SceneLoad) {
            ASSERT_EQ(w.host().nm().SceneManager().LoadScene("Arena"), SceneLoadResult::Started);
        } else {
            tank->Despawn();
        }
        if (end == End::Respawn) {
            App& app = *w.host().app;
            GameObject& go = app.Instantiate(*app.FindPrefab("Tank"), {0, 0, 0}, Quaternion::identity());
            go.GetComponent<NetworkObject>()->SpawnAsPlayerObject(1);
        }
        drive(2.0);
        EXPECT_TRUE(w.client(1).nm().IsConnectedClient());
        EXPECT_FALSE(w.host().log->Contains(LogLevel::Error, "malformed"));
        EXPECT_FALSE(w.client(1).log->Contains(LogLevel::Error, "malformed"));
        if (end == End::Respawn) {
            NetworkObject* now = w.host().nm().ConnectedClients().at(1).playerObject.get();
            ASSERT_NE(now, nullptr);
            ASSERT_NE(now->NetworkObjectId(), oldId);
            EXPECT_NEAR(now->transform().position().magnitude(), kRadius, 0.02f) << "the new tank follows its owner";
        }
    }
}

// After a quiet spell longer than the snapshot history, the side that rests only owes
// acknowledgements while the other side's tank moves: those go out absolute, with no transform
// in them, and the receiver's state of them is empty. When the resting tank then moves (a
// position without a turn, then both), its deltas must be against that state, not against the
// poses the sender last sent: else the receiver strikes every one (and disconnects an honest
// peer) or reads a pose off the wrong base. Both ways, host to client and client to host.
void MoveAfterALongRest(bool hostRests) {
    NetworkSimulatorConfig link = Jittery(0.05, 0.01, 0.1);
    link.loss = 0.05;
    NetWorld w({.clients = 1, .simulator = link});
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.JoinAll());
    Peer& owner = hostRests ? w.host() : w.client(1);
    Peer& other = hostRests ? w.client(1) : w.host();
    Transform& resting = PlayerProbe(owner, hostRests ? 0 : 1).transform();
    Transform& mover = PlayerProbe(other, hostRests ? 1 : 0).transform();
    resting.SetPosition({2, -1, 0});
    resting.SetRotation(Quaternion::Euler(0, 0, 30));
    w.Step(3.0);  // all at rest, well past the history of 32 ticks
    for (int f = 0; f < 30; ++f) {
        mover.SetPosition(mover.position() + Vector3(0.05f, 0, 0));
        w.Step(kFrame, kFrame);
    }
    for (int f = 0; f < 60; ++f) {
        resting.SetPosition(resting.position() + Vector3(0, 0.02f, 0));
        if (f >= 30) resting.SetRotation(Quaternion::Euler(0, 0, 30 + static_cast<float>(f)));
        w.Step(kFrame, kFrame);
    }
    w.Step(1.0);
    EXPECT_FALSE(w.host().log->Contains(LogLevel::Error, "malformed"));
    EXPECT_FALSE(w.client(1).log->Contains(LogLevel::Error, "malformed"));
    ASSERT_TRUE(w.client(1).nm().IsConnectedClient());
    const Transform& seen = PlayerProbe(other, hostRests ? 0 : 1).transform();
    EXPECT_LT(Vector3::Distance(seen.position(), resting.position()), 0.001f);
    EXPECT_NEAR(Mathf::DeltaAngle(seen.eulerAngles().z, resting.eulerAngles().z), 0, 0.01f);
}

TEST(TransformSync, ATankThatMovesAfterALongRestArrivesWhole) {
    {
        SCOPED_TRACE("the host's tank");
        MoveAfterALongRest(true);
    }
    {
        SCOPED_TRACE("a client's tank");
        MoveAfterALongRest(false);
    }
}

// What no honest client sends still strikes: a body that does not decode, and a delta of its own
// live tank against a state that never held it.
TEST_F(Joined, ASnapshotThatDoesNotDecodeOrNamesABaseItNeverSentIsAStrike) {
    NetworkObject& tank = *PlayerProbe(w.host(), 1).GetNetworkObject();
    const auto index = static_cast<std::uint64_t>(tank.gameObject().GetComponent<NetworkTransform>()->NetworkBehaviourIndex());
    BitWriter partial;  // absolute, one entry: the position of the client's hull, its angle kept
    partial.Write(0, 1);
    partial.WriteGolomb(1);
    partial.WriteGolomb(tank.NetworkObjectId());
    partial.WriteGolomb(index);
    partial.WriteGolomb(0);
    partial.Write(1, 1);
    partial.Write(0, 1);
    for (int k = 0; k < 3; ++k) partial.WriteSignedGolomb(1000);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> body;
        const char* logged;
    };
    const Case cases[] = {
        {"bits that do not decode", {0xFF, 0x00, 0x13}, "a snapshot that does not decode"},
        {"a field kept of a transform never sent", {partial.Bytes().begin(), partial.Bytes().end()},
         "a delta of a transform against a state without it"}};
    std::uint64_t tick = 100000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.Inject(w.client(1), Packet(Snapshot{.tick = tick++, .body = c.body}), Channel::UnreliableSequenced);
        w.Step(0.1);
        EXPECT_TRUE(w.host().log->Contains(LogLevel::Error, std::string("Dropped a malformed message from client 1: ") + c.logged));
    }
}

std::uint64_t SnapshotPackets(NetWorld& w) { return w.Traffic(w.host()).Sent(MessageKind::Snapshot).packets; }

TEST_F(Joined, OnlyChangesBeyondTheThresholdAreSentAndARestingTankSendsNothing) {
    Transform& tank = PlayerProbe(w.host(), 0).transform();
    w.Step(0.5);
    w.Traffic(w.host()).ResetCounts();
    w.Step(1.0);
    EXPECT_EQ(SnapshotPackets(w), 0u) << "at rest";

    tank.SetPosition(tank.position() + Vector3(0.0004f, 0, 0));
    w.Step(1.0);
    EXPECT_EQ(SnapshotPackets(w), 0u) << "below the 1 mm threshold";

    for (int f = 0; f < 60; ++f) {
        tank.SetPosition(tank.position() + Vector3(0.05f, 0, 0));
        w.Step(kFrame, kFrame);
    }
    const double rate = w.host().nm().tickRate;
    EXPECT_NEAR(static_cast<double>(SnapshotPackets(w)), 2 * rate, 4) << "one snapshot per tick to each of two clients";

    w.Traffic(w.host()).ResetCounts();
    w.Step(0.5);
    const std::uint64_t settling = SnapshotPackets(w);
    EXPECT_GE(settling, 2u * SnapshotLink::kRestTicks) << "the resting pose goes out until it is acknowledged";
    EXPECT_LE(settling, 2u * (SnapshotLink::kRestTicks + 3));
    w.Traffic(w.host()).ResetCounts();
    w.Step(1.0);
    EXPECT_EQ(SnapshotPackets(w), 0u) << "then nothing";
}

}  // namespace
}  // namespace ta::net::test
