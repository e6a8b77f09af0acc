// Wire figures of the networked-object framework over ENet on 127.0.0.1, counted at the
// host's socket (UDP payload from ENet's own counters plus 28 bytes of IPv4 and UDP headers per
// datagram), each beside a baseline measured in the same run:
//  1. downstream to one client with 8 tanks moving (hull and turret), and at rest, against the
//     traffic the framework sent before snapshots, replayed on raw ENet (one TransformUpdate per
//     transform per tick at 30 ticks/s, each with its 8-byte time, ENet's default keep-alive,
//     a time-sync answer every second);
//  2. remote calls per second against raw ENet messages of the same size per second: saturated
//     (20,000 offered a frame, mostly a measure of ENet's backlog) and in a closed loop (the
//     cost of each message).
// `bench_net_wire calls` measures the calls alone.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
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

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double BytesPerSecond(const EnetTransport::SocketCounts& a, const EnetTransport::SocketCounts& b,
                      double seconds) {
    return (static_cast<double>(b.bytes - a.bytes) +
            kHeaders * static_cast<double>(b.datagrams - a.datagrams)) /
           seconds;
}

// Steps the world in real time, frame by frame; unpaced, the frames follow each other at once.
void RealTime(NetWorld& w, double seconds, const std::function<void(double)>& each = {}, bool paced = true) {
    const auto start = Clock::now();
    for (int f = 0; Since(start) < seconds; ++f) {
        if (each) each(f * kFrame);
        w.Step(kFrame, kFrame);
        if (paced) std::this_thread::sleep_until(start + std::chrono::duration<double>((f + 1) * kFrame));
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
    for (int i = 0; i < kTanks; ++i)
        hulls.push_back(&SpawnFromTemplate(w.host(), "Tank", {0, 0, 0}).transform());
    // Each tank drives a circle of radius 4 at 5 units/s, its turret turning 60 degrees/s.
    auto drive = [&](double t) {
        for (int i = 0; i < kTanks; ++i) {
            const double a = 1.25 * t + i;
            hulls[i]->SetPosition({static_cast<float>(10 * (i % 4) + 4 * std::cos(a)),
                                   static_cast<float>(10 * (i / 4) + 4 * std::sin(a)), 0});
            hulls[i]->SetRotation(Quaternion::Euler(0, 0, static_cast<float>(a * 57.29578)));
            hulls[i]->Find("Turret")->SetLocalRotation(
                Quaternion::Euler(0, 0, static_cast<float>(60 * t + 20 * i)));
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

void RealTime(RawPair& p, double seconds, const std::function<void(int)>& each, bool paced = true) {
    const auto start = Clock::now();
    for (int f = 0; Since(start) < seconds; ++f) {
        each(f);
        p.Pump();
        if (paced) std::this_thread::sleep_until(start + std::chrono::duration<double>((f + 1) * kFrame));
    }
}

Downstream Legacy() {
    RawPair p(0.5);  // ENet's default ping interval
    // Kind, network id, behaviour index, time, flags, x, y, z (3 bytes each), rotation: a hull;
    // a turret pivot sends its rotation only.
    const std::vector<std::uint8_t> hull(1 + 1 + 1 + 8 + 1 + 9 + 2, 0x55),
        turret(1 + 1 + 1 + 8 + 1 + 2, 0x55), pong(1 + 16, 0x55);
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
// Closed loop: no more than this many sent and not yet received, so that ENet's queue stays
// short, and frames back to back: the figure is what each message costs, rather than ENet
// walking a backlog that grows without bound (what an open loop of 20,000 a frame measures,
// mostly, so that the order of runs and the heap's layout move it by a tenth and more).
constexpr std::uint64_t kInFlight = 6000;

// How many to send this frame: all that is offered, or what the closed loop has room for.
int Offer(bool closedLoop, std::uint64_t sent, std::uint64_t received) {
    if (!closedLoop) return kCallsPerFrame;
    const std::uint64_t open = sent - received;
    return open >= kInFlight ? 0
                             : static_cast<int>(std::min<std::uint64_t>(kCallsPerFrame, kInFlight - open));
}

// The framework's remote calls over ENet, client -> host or host -> client.
double CallsPerSecond(bool serverCalls, bool closedLoop, std::size_t* bytes) {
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
    std::uint64_t sent = 0;
    const auto start = Clock::now();
    RealTime(
        w, kCallSeconds,
        [&](double) {
            const int n = Offer(closedLoop, sent, receiver.tally - before);
            for (int i = 0; i < n; ++i) serverCalls ? sender.TallyServerRpc(1.0) : sender.TallyClientRpc(1.0);
            sent += static_cast<std::uint64_t>(n);
        },
        !closedLoop);
    return static_cast<double>(receiver.tally - before) / Since(start);
}

double RawPerSecond(bool upstream, bool closedLoop, std::size_t bytes) {
    RawPair p(1.5);
    const std::vector<std::uint8_t> packet(bytes, 0x5A);
    const std::uint64_t before = upstream ? p.hostReceived : p.clientReceived;
    std::uint64_t sent = 0;
    const auto start = Clock::now();
    RealTime(
        p, kCallSeconds,
        [&](int) {
            const int n = Offer(closedLoop, sent, (upstream ? p.hostReceived : p.clientReceived) - before);
            for (int i = 0; i < n; ++i)
                upstream ? p.client->Send(kServerPeer, Channel::ReliableOrdered, packet)
                         : p.host.Send(p.peer, Channel::ReliableOrdered, packet);
            sent += static_cast<std::uint64_t>(n);
        },
        !closedLoop);
    return static_cast<double>((upstream ? p.hostReceived : p.clientReceived) - before) / Since(start);
}

}  // namespace

int main(int argc, char** argv) {
    const bool callsOnly = argc > 1 && std::string_view(argv[1]) == "calls";
    if (!callsOnly) {
        const Downstream before = Legacy();
        const Downstream after = Framework();
        std::printf("downstream to one client over ENet on 127.0.0.1, IPv4/UDP headers included\n");
        std::printf("                         per-transform updates (before)   snapshots (now)   ratio\n");
        std::printf("  8 tanks moving         %10.0f B/s                  %8.0f B/s      %.2f\n",
                    before.moving, after.moving, after.moving / before.moving);
        std::printf("  nothing moving         %10.0f B/s                  %8.0f B/s      %.2f\n",
                    before.resting, after.resting, after.resting / before.resting);
    }

    // What a call of one double to a low network id takes; CallsPerSecond says what it sent.
    const std::size_t rawBytes = Packet(RemoteCall{1, 0, Probe::kTally, std::vector<std::uint8_t>(8)}).size();
    std::size_t bytes = rawBytes;
    for (const bool closedLoop : {false, true}) {
        // Raw first, framework second, then the other way round, each figure the better of its
        // two: the first run of a process pays for growing its heap.
        double up = 0, down = 0, rawUp = 0, rawDown = 0;
        for (int round = 0; round < 2; ++round) {
            auto raw = [&] {
                rawUp = std::max(rawUp, RawPerSecond(true, closedLoop, rawBytes));
                rawDown = std::max(rawDown, RawPerSecond(false, closedLoop, rawBytes));
            };
            auto calls = [&] {
                up = std::max(up, CallsPerSecond(true, closedLoop, &bytes));
                down = std::max(down, CallsPerSecond(false, closedLoop, &bytes));
            };
            if (round == 0) {
                raw();
                calls();
            } else {
                calls();
                raw();
            }
        }
        if (bytes != rawBytes) std::printf("(calls took %zu bytes, raw messages %zu)\n", bytes, rawBytes);
        if (closedLoop) {
            std::printf(
                "remote calls over ENet, closed loop (%zu-byte messages, at most %llu in flight, frames "
                "unpaced)\n",
                bytes, static_cast<unsigned long long>(kInFlight));
        } else {
            std::printf(
                "remote calls over ENet, saturated (%zu-byte messages, %d offered per frame at 60 "
                "frames/s)\n",
                bytes, kCallsPerFrame);
        }
        std::printf("  client -> host  %9.0f calls/s   raw ENet %9.0f msgs/s   %.2f\n", up, rawUp,
                    up / rawUp);
        std::printf("  host -> client  %9.0f calls/s   raw ENet %9.0f msgs/s   %.2f\n", down, rawDown,
                    down / rawDown);
    }
    return 0;
}
