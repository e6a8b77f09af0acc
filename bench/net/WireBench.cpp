// Wire figures of the networked-object framework over ENet on 127.0.0.1, counted at the
// host's socket (UDP payload from ENet's own counters plus 28 bytes of IPv4 and UDP headers per
// datagram), each beside a baseline measured in the same run:
//  1. downstream to one client with 8 tanks moving (hull and turret), and at rest, against the
//     traffic the framework sent before snapshots, replayed on raw ENet (one TransformUpdate per
//     transform per tick at 30 ticks/s, each with its 8-byte time, ENet's default keep-alive,
//     a time-sync answer every second);
//  2. remote calls per second against raw ENet messages of the same size per second.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/net/support/NetWorld.h"

namespace {

using namespace ta;
using namespace ta::net;
using namespace ta::net::test;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;
constexpr double kHeaders = 28;  // IPv4 + UDP
constexpr int kTanks = 8;
constexpr double kMoving = 6, kResting = 12, kSettle = 3;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double BytesPerSecond(const EnetTransport::SocketCounts& a, const EnetTransport::SocketCounts& b, double seconds) {
    return (static_cast<double>(b.bytes - a.bytes) + kHeaders * static_cast<double>(b.datagrams - a.datagrams)) / seconds;
}

// Steps the world in real time, frame by frame.
void RealTime(NetWorld& w, double seconds, const std::function<void(double)>& each = {}) {
    const auto start = Clock::now();
    for (int f = 0; Since(start) < seconds; ++f) {
        if (each) each(f * kFrame);
        w.Step(kFrame, kFrame);
        const auto due = start + std::chrono::duration<double>((f + 1) * kFrame);
        std::this_thread::sleep_until(due);
    }
}

struct Downstream {
    double moving, resting;
};

Downstream Framework() {
    NetWorld w({.clients = 1, .enet = true});
    w.StartHost();
    w.JoinAll();
    std::vector<Transform*> hulls;
    for (int i = 0; i < kTanks; ++i) hulls.push_back(&SpawnFromTemplate(w.host(), "Tank", {0, 0, 0}).transform());
    // Each tank drives a circle of radius 4 at 5 units/s, its turret turning 60 degrees/s.
    auto drive = [&](double t) {
        for (int i = 0; i < kTanks; ++i) {
            const double a = 1.25 * t + i;
            hulls[i]->SetPosition({static_cast<float>(10 * (i % 4) + 4 * std::cos(a)),
                                   static_cast<float>(10 * (i / 4) + 4 * std::sin(a)), 0});
            hulls[i]->SetRotation(Quaternion::Euler(0, 0, static_cast<float>(a * 57.29578)));
            hulls[i]->Find("Turret")->SetLocalRotation(Quaternion::Euler(0, 0, static_cast<float>(60 * t + 20 * i)));
        }
    };
    RealTime(w, 1.0, drive);
    auto& socket = w.EnetOf(w.host());
    auto a = socket.SentAtSocket();
    RealTime(w, kMoving, [&](double t) { drive(t + 1.0); });
    auto b = socket.SentAtSocket();
    const double moving = BytesPerSecond(a, b, kMoving);
    RealTime(w, kSettle);
    a = socket.SentAtSocket();
    RealTime(w, kResting);
    b = socket.SentAtSocket();
    return {moving, BytesPerSecond(a, b, kResting)};
}

// Two raw ENet ends, pumped every frame in real time.
struct RawPair {
    explicit RawPair(double keepAlive)
        : host(EnetConfig{.address = "127.0.0.1", .port = 0, .keepAliveInterval = keepAlive}) {
        host.StartServer();
        client = std::make_unique<EnetTransport>(
            EnetConfig{.address = "127.0.0.1", .port = host.BoundPort(), .keepAliveInterval = keepAlive});
        client->StartClient();
        while (client->State() != TransportState::Connected || peer == 0) Pump();
    }
    void Pump() {
        host.Update(0);
        client->Update(0);
        while (auto e = host.Poll()) {
            if (e->type == TransportEventType::Connected) peer = e->peer;
            if (e->type == TransportEventType::Data) ++hostReceived;
        }
        while (auto e = client->Poll()) clientReceived += e->type == TransportEventType::Data;
        host.Flush();
        client->Flush();
    }
    EnetTransport host;
    std::unique_ptr<EnetTransport> client;
    PeerId peer = 0;
    std::uint64_t hostReceived = 0, clientReceived = 0;
};

void RealTime(RawPair& p, double seconds, const std::function<void(int)>& each) {
    const auto start = Clock::now();
    for (int f = 0; Since(start) < seconds; ++f) {
        each(f);
        p.Pump();
        std::this_thread::sleep_until(start + std::chrono::duration<double>((f + 1) * kFrame));
    }
}

Downstream Legacy() {
    RawPair p(0.5);  // ENet's default ping interval
    // Kind, network id, behaviour index, time, flags, x, y, z (3 bytes each), rotation: a hull;
    // a turret pivot sends its rotation only.
    const std::vector<std::uint8_t> hull(1 + 1 + 1 + 8 + 1 + 9 + 2, 0x55), turret(1 + 1 + 1 + 8 + 1 + 2, 0x55),
        pong(1 + 16, 0x55);
    auto traffic = [&](bool moving) {
        return [&, moving](int f) {
            if (moving && f % 2 == 0) {  // 30 ticks a second at 60 frames
                for (int i = 0; i < kTanks; ++i) {
                    p.host.Send(p.peer, Channel::UnreliableSequenced, hull);
                    p.host.Send(p.peer, Channel::UnreliableSequenced, turret);
                }
            }
            if (f % 60 == 0) p.host.Send(p.peer, Channel::UnreliableSequenced, pong);
        };
    };
    RealTime(p, 1.0, traffic(true));
    auto a = p.host.SentAtSocket();
    RealTime(p, kMoving, traffic(true));
    auto b = p.host.SentAtSocket();
    const double moving = BytesPerSecond(a, b, kMoving);
    RealTime(p, kSettle, traffic(false));
    a = p.host.SentAtSocket();
    RealTime(p, kResting, traffic(false));
    b = p.host.SentAtSocket();
    return {moving, BytesPerSecond(a, b, kResting)};
}

constexpr int kCallsPerFrame = 20000;
constexpr double kCallSeconds = 3;

// The framework's remote calls over ENet, client -> host or host -> client.
double CallsPerSecond(bool serverCalls, std::size_t* bytes) {
    NetWorld w({.clients = 1, .enet = true});
    w.StartHost();
    w.JoinAll();
    RealTime(w, 0.3);
    Probe& sender = serverCalls ? PlayerProbe(w.client(1), 1) : PlayerProbe(w.host(), 1);
    Probe& receiver = PlayerProbe(serverCalls ? w.host() : w.client(1), 1);
    ByteWriter payload;
    payload.WriteDouble(1.0);
    *bytes = Packet(RemoteCall{sender.NetworkObjectId(), 0, Probe::kTally, payload.Release()}).size();
    const std::uint64_t before = receiver.tally;
    const auto start = Clock::now();
    RealTime(w, kCallSeconds, [&](double) {
        for (int i = 0; i < kCallsPerFrame; ++i) serverCalls ? sender.TallyServerRpc(1.0) : sender.TallyClientRpc(1.0);
    });
    return static_cast<double>(receiver.tally - before) / Since(start);
}

double RawPerSecond(bool upstream, std::size_t bytes) {
    RawPair p(1.5);
    const std::vector<std::uint8_t> packet(bytes, 0x5A);
    const std::uint64_t before = upstream ? p.hostReceived : p.clientReceived;
    const auto start = Clock::now();
    RealTime(p, kCallSeconds, [&](int) {
        for (int i = 0; i < kCallsPerFrame; ++i)
            upstream ? p.client->Send(kServerPeer, Channel::ReliableOrdered, packet)
                     : p.host.Send(p.peer, Channel::ReliableOrdered, packet);
    });
    return static_cast<double>((upstream ? p.hostReceived : p.clientReceived) - before) / Since(start);
}

}  // namespace

int main() {
    const Downstream before = Legacy();
    const Downstream after = Framework();
    std::printf("downstream to one client over ENet on 127.0.0.1, IPv4/UDP headers included\n");
    std::printf("                         per-transform updates (before)   snapshots (now)   ratio\n");
    std::printf("  8 tanks moving         %10.0f B/s                  %8.0f B/s      %.2f\n", before.moving,
                after.moving, after.moving / before.moving);
    std::printf("  nothing moving         %10.0f B/s                  %8.0f B/s      %.2f\n", before.resting,
                after.resting, after.resting / before.resting);

    std::size_t bytes = 0;
    const double up = CallsPerSecond(true, &bytes), down = CallsPerSecond(false, &bytes);
    const double rawUp = RawPerSecond(true, bytes), rawDown = RawPerSecond(false, bytes);
    std::printf("remote calls over ENet (%zu-byte messages, %d per frame at 60 frames/s)\n", bytes, kCallsPerFrame);
    std::printf("  client -> host  %9.0f calls/s   raw ENet %9.0f msgs/s   %.2f\n", up, rawUp, up / rawUp);
    std::printf("  host -> client  %9.0f calls/s   raw ENet %9.0f msgs/s   %.2f\n", down, rawDown, down / rawDown);
    return 0;
}
