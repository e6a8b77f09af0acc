// Whole-system figures of the networked-object framework, on the scenes the tests build:
//  1. remote calls per second through the framework on the loopback transport, beside raw
//     transport messages of the same size measured in the same run (the ratio is the
//     framework's own cost: encoding, decoding, addressing, checks, dispatch);
//  2. bytes per second on the wire for one tank's transform sync (hull and turret) at the tick
//     rate, moving and at rest.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tests/net/support/NetWorld.h"

namespace {

using namespace ta;
using namespace ta::net;
using namespace ta::net::test;
using Clock = std::chrono::steady_clock;

constexpr int kPerFrame = 2000;
constexpr double kRunSeconds = 1.0;
constexpr double kFrame = 1.0 / 60;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The bytes a TallyServerRpc takes on the wire, to send the raw baseline the same packets.
std::vector<std::uint8_t> TallyPacket(std::uint64_t networkId) {
    ByteWriter payload;
    payload.WriteDouble(1.0);
    return Packet(RemoteCall{networkId, 0, Probe::kTally, payload.Release()});
}

double RawMessagesPerSecond(std::size_t bytes) {
    auto hub = std::make_shared<LoopbackHub>();
    LoopbackTransport host(hub, LoopbackConfig{.address = "raw"}), client(hub, LoopbackConfig{.address = "raw"});
    host.StartServer();
    client.StartClient();
    double now = 0;
    for (int i = 0; i < 3; ++i) {
        host.Update(now += kFrame);
        client.Update(now);
        while (host.Poll()) {
        }
        while (client.Poll()) {
        }
    }
    const std::vector<std::uint8_t> packet(bytes, 0x5A);
    std::uint64_t received = 0;
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < kRunSeconds) {
        for (int i = 0; i < kPerFrame; ++i) client.Send(kServerPeer, Channel::ReliableOrdered, packet);
        client.Update(now += kFrame);
        host.Update(now);
        while (auto e = host.Poll()) received += e->type == TransportEventType::Data;
    }
    return static_cast<double>(received) / std::chrono::duration<double>(Clock::now() - start).count();
}

// Client -> host server calls, or host -> client client calls (each also runs on the host).
double CallsPerSecond(bool serverCalls, std::size_t* packetBytes) {
    NetWorld w({.clients = 1});
    w.StartHost();
    w.JoinAll();
    w.Step(0.1);
    Probe& sender = serverCalls ? PlayerProbe(w.client(1), 1) : PlayerProbe(w.host(), 1);
    Probe& receiver = PlayerProbe(serverCalls ? w.host() : w.client(1), 1);
    *packetBytes = TallyPacket(sender.NetworkObjectId()).size();
    const std::uint64_t before = receiver.tally;
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < kRunSeconds) {
        for (int i = 0; i < kPerFrame; ++i) serverCalls ? sender.TallyServerRpc(1.0) : sender.TallyClientRpc(1.0);
        w.Step(kFrame, kFrame);
    }
    return static_cast<double>(receiver.tally - before) / std::chrono::duration<double>(Clock::now() - start).count();
}

struct Wire {
    double bytesPerSecond;
    double packetsPerSecond;
};

// One tank owned by the host, seen by one client: what the host sends of its transform sync.
Wire MeasureTransformSync(bool moving, double seconds) {
    NetWorld w({.clients = 1});
    w.StartHost();
    w.JoinAll();
    Transform& hull = PlayerProbe(w.host(), 0).transform();
    Transform& turret = *hull.Find("Turret");
    w.Step(1.0);
    w.Traffic(w.host()).ResetCounts();
    double t = 0;
    for (int f = 0; f < static_cast<int>(seconds / kFrame); ++f, t += kFrame) {
        if (moving) {
            hull.SetPosition({3 * static_cast<float>(std::cos(t)), 3 * static_cast<float>(std::sin(t)), 0});
            hull.SetRotation(Quaternion::Euler(0, 0, static_cast<float>(t * 57.29578 + 90)));
            turret.SetLocalRotation(Quaternion::Euler(0, 0, static_cast<float>(t * 45)));
        }
        w.Step(kFrame, kFrame);
    }
    const auto& sent = w.Traffic(w.host()).Sent(MessageKind::Snapshot);
    return {static_cast<double>(sent.bytes) / seconds, static_cast<double>(sent.packets) / seconds};
}

}  // namespace

int main() {
    std::vector<double> raw, server, client;
    std::size_t bytes = 0;
    for (int round = 0; round < 3; ++round) {
        server.push_back(CallsPerSecond(true, &bytes));
        client.push_back(CallsPerSecond(false, &bytes));
        raw.push_back(RawMessagesPerSecond(bytes));
    }
    const double r = Median(raw), s = Median(server), c = Median(client);
    std::printf("loopback, %zu-byte packets, %d per frame, median of 3 runs of %.0f s\n", bytes, kPerFrame, kRunSeconds);
    std::printf("  raw transport messages   %12.0f /s   (baseline)\n", r);
    std::printf("  server calls (c -> host) %12.0f /s   %.2f of raw\n", s, s / r);
    std::printf("  client calls (host -> c) %12.0f /s   %.2f of raw\n", c, c / r);

    const Wire moving = MeasureTransformSync(true, 10), resting = MeasureTransformSync(false, 10);
    // A UDP datagram over IPv4 carries 28 bytes of headers; ENet adds about 12 per unreliable packet.
    constexpr double kUdpEnetOverhead = 28 + 12;
    std::printf("one tank's transform sync (hull + turret) at 30 ticks/s, host to one client\n");
    std::printf("  moving   %7.1f B/s in %5.1f packets/s (%7.1f B/s with UDP/IPv4 and ENet headers)\n",
                moving.bytesPerSecond, moving.packetsPerSecond,
                moving.bytesPerSecond + moving.packetsPerSecond * kUdpEnetOverhead);
    std::printf("  at rest  %7.1f B/s in %5.1f packets/s\n", resting.bytesPerSecond, resting.packetsPerSecond);
    return 0;
}
