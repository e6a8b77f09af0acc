// A real match of eight tanks: the host and seven clients as Apps over ENet on 127.0.0.1, each tank
// driven, aimed and fired by a script, with pickups and damage smoke, for a minute of game time.
// Prints the bytes per second the host sends one client (with UDP/IPv4 and ENet headers) and the
// host's frame cost without drawing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "net/manager/NetworkSession.h"
#include "tests/game/match/MatchScript.h"

namespace {

using namespace match_test;
using Clock = std::chrono::steady_clock;

constexpr double kMatchSeconds = 60;
constexpr double kFrame = 1.0 / 60;
// A UDP datagram over IPv4 carries 28 bytes of headers; ENet adds about 12 per packet (fewer when
// it bundles several into one datagram, so this is an upper bound).
constexpr double kUdpEnetOverhead = 28 + 12;

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main() {
    WorldOptions options{.clients = 7};
    options.enet = true;
    options.frameSleep = std::chrono::microseconds(300);
    MatchWorld world(options);
    if (!world.Start()) {
        std::printf("the match did not start\n");
        return 1;
    }
    for (auto& p : world.peers()) p.wire().keep = false;
    // Spread the tanks out over the arena first.
    for (int i = 0; i <= 7; ++i) Place(world.client(i), {-10.5f + 3.0f * static_cast<float>(i), i % 2 ? 4.0f : -4.0f, 0});
    world.Step(0.5);

    Peer& host = world.host();
    const auto watched = host.nm().Session().Host().PeerOf(1);
    host.wire().ResetCounts();
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> axis(-1, 1);
    std::vector<double> hostFrames;
    const int frames = static_cast<int>(kMatchSeconds / kFrame);
    for (int f = 0; f < frames; ++f) {
        // New stick positions every 1.5 s, a fire press every half second.
        if (f % 90 == 0)
            for (auto& p : world.peers())
                p.Within([&] {
                    p.input().OnMoveAction.Raise({axis(rng), axis(rng)});
                    p.input().OnTurretRotateAction.Raise({axis(rng), axis(rng)});
                });
        if (f % 30 == 0)
            for (auto& p : world.peers()) Fire(p);
        const auto t0 = Clock::now();
        host.app->Step(kFrame);
        hostFrames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        for (std::size_t i = 1; i < world.peers().size(); ++i) world.peers()[i].app->Step(kFrame);
        std::this_thread::sleep_for(options.frameSleep);
    }
    const auto sent = watched ? host.wire().SentTo(*watched) : RecordingTransport::Count{};
    const double bytes = static_cast<double>(sent.bytes) / kMatchSeconds;
    const double packets = static_cast<double>(sent.packets) / kMatchSeconds;
    int deaths = 0;
    for (auto* pm : host.app->FindObjectsOfType<PlayerMovements>()) deaths += FxOf(*pm).deaths.Value();
    std::printf("match of 8 tanks over ENet, %.0f s of game time (%d deaths counted)\n", kMatchSeconds, deaths);
    std::printf("  downstream to one client: %.1f B/s payload in %.1f packets/s, %.1f B/s with UDP/IPv4 and ENet headers (aim <= 2048)\n",
                bytes, packets, bytes + packets * kUdpEnetOverhead);
    std::printf("  host frame without drawing: median %.3f ms, p99 %.3f ms, max %.3f ms (aim <= 1 ms)\n",
                Percentile(hostFrames, 0.5), Percentile(hostFrames, 0.99), Percentile(hostFrames, 1.0));
    return 0;
}
