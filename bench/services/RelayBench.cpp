// The relay's forwarding rate and the round trip it adds, beside direct ENet between
// the same two peers in the same run. 64-byte reliable messages on 127.0.0.1.
//  - stream: a client sends as fast as ENet's window lets it, the host counts arrivals;
//    the relay's figure is also given per second of CPU of its one thread ("ta-relay").
//  - ping-pong: one message bounced by the host, both peers polled by one thread.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "services/protocol/Api.h"
#include "services/protocol/RelayWire.h"

namespace ta::services {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Size before relay::EncodeData wraps it. The direct runs send the wrapped form too, so both paths
// carry comparable messages.
constexpr std::size_t kPayload = 64;
constexpr auto kStreamDuration = std::chrono::seconds(2);
constexpr int kPings = 5000;
constexpr std::int64_t kWindow = 20000;  // messages in flight at most, so queues stay bounded

// The peer belongs to its host and goes away with it. The pair that created the host destroys it;
// an Endpoint frees nothing itself.
struct Endpoint {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;  // towards the relay, or towards the other end when direct
};

// Polls for up to 300 x 10 ms, about 3 s, and gives null if no connect event comes. Only this host
// is serviced, so the other end must be running on another thread, as the relay is.
ENetPeer* Connect(ENetHost* host, std::uint16_t port) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    ENetPeer* peer = enet_host_connect(host, &address, 2, 0);
    ENetEvent event;
    for (int i = 0; i < 300; ++i)
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) return peer;
    return nullptr;
}

// Waits for one received packet and hands its bytes back.
Bytes ReceiveOne(ENetHost* host) {
    ENetEvent event;
    // Gives up after about 3 s with empty bytes, which callers take as failure. Events other than
    // a receive are dropped.
    for (int i = 0; i < 300; ++i) {
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            Bytes bytes(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
            return bytes;
        }
    }
    return {};
}

// Copies the bytes into a packet and queues it on channel 0. Nothing reaches the socket until the
// host is next serviced or flushed.
void Send(ENetPeer* peer, const Bytes& bytes) {
    enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
}

std::string Post(httplib::Client& client, const std::string& path, const std::string& token,
                 const std::string& body = "{}") {
    return client.Post(path, {{"Authorization", "Bearer " + token}}, body, "application/json")->body;
}

// Host and client bound to an allocation of the relay; the host's peer id of the client is 1.
struct RelayPair {
    Endpoint host, client;
    bool ok = false;

    // One account plays both roles: it asks for an allocation with room for one client, gets a
    // join code for it and redeems that code itself. Any failed step after that leaves `ok` false,
    // which the benchmarks check before they measure.
    explicit RelayPair(const Server& server) {
        httplib::Client api("127.0.0.1", server.HttpPort());
        api.set_tcp_nodelay(true);
        const std::string token = FromJson<SignInAnswer>(api.Post("/v1/auth/anonymous")->body).sessionToken;
        const auto grant =
            FromJson<Allocation>(Post(api, "/v1/relay/allocations", token, R"({"maxConnections":1})"));
        const auto code = FromJson<JoinCodeAnswer>(
            Post(api, "/v1/relay/allocations/" + grant.allocationId + "/joincode", token));
        const auto join =
            FromJson<JoinAllocation>(Post(api, "/v1/relay/join", token, ToJson(JoinRequest{code.joinCode})));
        // A null address makes a host that only connects outwards; each needs just one peer, the
        // relay.
        host.host = enet_host_create(nullptr, 1, 2, 0, 0);
        client.host = enet_host_create(nullptr, 1, 2, 0, 0);
        host.peer = Connect(host.host, server.RelayPort());
        client.peer = Connect(client.host, server.RelayPort());
        if (!host.peer || !client.peer) return;
        // The order matters: the host binds first, with no host data, then the client with the
        // data naming that host. Reading the notice here also keeps it from being counted as a
        // message by Stream or taken for a ping by PingPong.
        ok = Bind(host, grant, {}) && Bind(client, join.allocation, join.hostConnectionData) &&
             !ReceiveOne(host.host).empty();  // the client-joined notice
    }
    // Also runs when the constructor returned early, since both hosts exist by then. Destroying a
    // host frees its peers.
    ~RelayPair() {
        enet_host_destroy(host.host);
        enet_host_destroy(client.host);
    }

    // Sends the bind request, encoded with the allocation's key, and waits for the reply; anything
    // but BindAccepted gives false. The grant must hold at least kAllocationIdSize id bytes, as
    // that many are copied unchecked.
    static bool Bind(Endpoint& end, const Allocation& grant, const Bytes& hostData) {
        relay::BindRequest request;
        std::copy_n(grant.allocationIdBytes.begin(), relay::kAllocationIdSize, request.allocationId.begin());
        request.connectionData = grant.connectionData;
        request.hostConnectionData = hostData;
        Send(end.peer, relay::EncodeBind(request, grant.key));
        const auto answer = relay::DecodeControl(ReceiveOne(end.host));
        return answer && answer->type == relay::MessageType::BindAccepted;
    }
};

// Two ENet hosts talking straight to each other.
struct DirectPair {
    Endpoint host, client;
    bool ok = false;

    // Connect cannot be used here: both ends live on this thread, and the handshake needs each of
    // them serviced in turn.
    DirectPair() {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        // Port 0 lets the system choose a free one, which ENet stores in the host's address for
        // the client to read below.
        host.host = enet_host_create(&address, 1, 2, 0, 0);
        client.host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress target{};
        enet_address_set_host_ip(&target, "127.0.0.1");
        target.port = host.host->address.port;
        client.peer = enet_host_connect(client.host, &target, 2, 0);
        ENetEvent event;
        // The host side is known from its connect event, the client side from its peer state,
        // because the client's events are discarded. At 1 ms a side, 300 rounds last about 0.6 s
        // at most.
        for (int i = 0; i < 300 && !(client.peer->state == ENET_PEER_STATE_CONNECTED && host.peer); ++i) {
            if (enet_host_service(host.host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                host.peer = event.peer;
            enet_host_service(client.host, &event, 1);
        }
        ok = host.peer && client.peer->state == ENET_PEER_STATE_CONNECTED;
    }
    ~DirectPair() {
        enet_host_destroy(host.host);
        enet_host_destroy(client.host);
    }
};

// Messages per second from client to host; host-to-client target id is `echoTarget`.
double Stream(Endpoint& host, Endpoint& client) {
    const Bytes message = relay::EncodeData(relay::kHostClientId, Bytes(kPayload, 0x5A));
    std::atomic<std::int64_t> received{0};
    std::atomic<bool> done{false};
    // An ENet host must not be used by two threads at once. While this thread runs it alone
    // touches the host end, and the sending loop touches only the client end; they share just the
    // two atomics.
    std::thread receiver([&] {
        ENetEvent event;
        while (!done) {
            // The 1 ms wait bounds how long the thread takes to notice `done` when nothing
            // arrives.
            int r = enet_host_service(host.host, &event, 1);
            while (r > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    received.fetch_add(1, std::memory_order_relaxed);
                    enet_packet_destroy(event.packet);
                }
                // Takes further events already queued without going back to the socket.
                r = enet_host_check_events(host.host, &event);
            }
        }
    });
    std::int64_t sent = 0;
    const auto start = SteadyClock::now();
    const auto end = start + kStreamDuration;
    // Arrivals counted by the end of the first sending round, which are left out of the total; -1
    // means not yet taken.
    std::int64_t atStart = -1;
    ENetEvent event;
    while (SteadyClock::now() < end) {
        // Queues at most 256 messages before servicing the client again, and none while kWindow
        // are unreceived. With 20000 sent and 19900 received, a full 256 may go; with 100
        // received, only about 100 more.
        for (int i = 0; i < 256 && sent - received.load(std::memory_order_relaxed) < kWindow; ++i, ++sent)
            Send(client.peer, message);
        // Sends what was queued and handles acknowledgements without waiting; without it the
        // stream would stall.
        while (enet_host_service(client.host, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (atStart < 0) atStart = received;
    }
    // Read before the receiver is stopped, so messages still in flight at the end are not counted.
    const std::int64_t total = received - std::max<std::int64_t>(atStart, 0);
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    // Must come before the join, as the receiver loops until it sees this.
    done = true;
    receiver.join();
    return static_cast<double>(total) / seconds;
}

// Times in microseconds; a zero median tells main that the benchmark did not run.
struct RoundTrips {
    double medianUs = 0;
    double p99Us = 0;
};

// The host answers each message at once; one thread polls both ends so neither sleeps.
RoundTrips PingPong(Endpoint& host, Endpoint& client, ENetPeer* hostToClient, std::uint32_t clientId) {
    const Bytes ping = relay::EncodeData(relay::kHostClientId, Bytes(kPayload, 1));
    // The relay needs the client's id to know where to deliver. In the direct case the id is only
    // part of the bytes, since neither end decodes them.
    const Bytes pong = relay::EncodeData(clientId, Bytes(kPayload, 2));
    std::vector<double> samples;
    samples.reserve(kPings);
    ENetEvent event;
    // The first 100 round trips warm up the connection and are not kept, leaving exactly kPings
    // samples.
    for (int i = 0; i < kPings + 100; ++i) {
        const auto t0 = SteadyClock::now();
        Send(client.peer, ping);
        // Puts the message on the wire at once instead of at the next service call, so the polling
        // order does not add to the time.
        enet_host_flush(client.host);
        bool back = false;
        // Polls both ends with a zero timeout until the answer is back. There is no time limit, so
        // this relies on reliable delivery over a live connection.
        while (!back) {
            if (enet_host_service(host.host, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
                Send(hostToClient, pong);
                enet_host_flush(host.host);
            }
            if (enet_host_service(client.host, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
                back = true;
            }
        }
        if (i >= 100)
            samples.push_back(std::chrono::duration<double, std::micro>(SteadyClock::now() - t0).count());
    }
    std::sort(samples.begin(), samples.end());
    // With 5000 sorted samples these are the entries at 2500 and 4950.
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// CPU seconds used so far by this process's thread of that name.
double ThreadCpuSeconds(const std::string& name) {
    // Linux lists each thread of the process as a directory here, with its name in `comm` and its
    // counters in `stat`. The first thread whose name matches is used.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string n;
        std::getline(comm, n);
        if (n != name) continue;
        std::ifstream stat(task.path() / "stat");
        std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The second field of `stat` is the thread name in parentheses and may itself hold spaces,
        // so parsing starts after the last ')' and the space behind it, at field 3.
        std::istringstream rest(all.substr(all.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        // Fields 14 and 15 are user and system time in clock ticks: 150 and 50 ticks at 100 ticks
        // a second make 2 s.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // No thread of that name was found.
    return 0;
}

}  // namespace
}  // namespace ta::services

int main(int argc, char** argv) {
    using namespace ta::services;
    benchmark::Initialize(&argc, argv);
    enet_initialize();
    // Filled by the benchmarks through reference captures and compared once all have run; zero
    // means there is no result.
    double directRate = 0, relayRate = 0;
    RoundTrips direct, relayed;

    benchmark::RegisterBenchmark("direct_enet_stream",
                                 [&](benchmark::State& state) {
                                     // Connected before the state loop, so the handshake is not
                                     // part of the measured time.
                                     DirectPair pair;
                                     if (!pair.ok) return state.SkipWithError("direct ENet did not connect");
                                     for (auto _ : state) directRate = Stream(pair.host, pair.client);
                                     state.counters["msgs_per_s"] = directRate;
                                 })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);

    benchmark::RegisterBenchmark("relay_stream",
                                 [&](benchmark::State& state) {
                                     // Declared before the pair, so the pair's hosts are destroyed
                                     // while the relay still exists.
                                     Server server(BenchConfig(), nullptr, Silent());
                                     server.Start();
                                     RelayPair pair(server);
                                     if (!pair.ok) return state.SkipWithError("relay bind failed");
                                     // CPU and wall time are both read after binding, so the
                                     // relay's work for the set-up is not charged to the stream.
                                     const double cpu0 = ThreadCpuSeconds("ta-relay");
                                     const auto t0 = SteadyClock::now();
                                     for (auto _ : state) relayRate = Stream(pair.host, pair.client);
                                     const double wall =
                                         std::chrono::duration<double>(SteadyClock::now() - t0).count();
                                     const double cpu = ThreadCpuSeconds("ta-relay") - cpu0;
                                     state.counters["msgs_per_s"] = relayRate;
                                     // Share of one core: 1.5 s of CPU in 2 s of wall time gives
                                     // 0.75.
                                     state.counters["relay_cpu_share"] = cpu / wall;
                                     // Rate times wall time estimates the messages forwarded. At
                                     // 100000 a second for 2 s and 1.5 s of CPU, that is about
                                     // 133333 per CPU second. Skipped when no CPU time was seen,
                                     // to avoid dividing by zero.
                                     if (cpu > 0)
                                         state.counters["msgs_per_relay_cpu_s"] = relayRate * wall / cpu;
                                 })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);

    benchmark::RegisterBenchmark("direct_enet_ping_pong",
                                 [&](benchmark::State& state) {
                                     DirectPair pair;
                                     if (!pair.ok) return state.SkipWithError("direct ENet did not connect");
                                     for (auto _ : state)
                                         direct = PingPong(pair.host, pair.client, pair.host.peer,
                                                           relay::kHostClientId);
                                     state.counters["rtt_median_us"] = direct.medianUs;
                                     state.counters["rtt_p99_us"] = direct.p99Us;
                                 })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);

    benchmark::RegisterBenchmark("relay_ping_pong",
                                 [&](benchmark::State& state) {
                                     Server server(BenchConfig(), nullptr, Silent());
                                     server.Start();
                                     RelayPair pair(server);
                                     if (!pair.ok) return state.SkipWithError("relay bind failed");
                                     // The host's only peer is the relay, so the answers go there,
                                     // addressed to client id 1.
                                     for (auto _ : state)
                                         relayed = PingPong(pair.host, pair.client, pair.host.peer, 1);
                                     state.counters["rtt_median_us"] = relayed.medianUs;
                                     state.counters["rtt_p99_us"] = relayed.p99Us;
                                 })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);

    benchmark::RunSpecifiedBenchmarks();
    // Both rates are needed for the ratio; a filtered or failed benchmark leaves its own at 0.
    if (directRate > 0 && relayRate > 0)
        std::printf("relay stream: %.0f msgs/s, %.2fx direct ENet (%.0f msgs/s)\n", relayRate,
                    relayRate / directRate, directRate);
    if (direct.medianUs > 0 && relayed.medianUs > 0)
        std::printf("one relay hop adds %.1f us to the median round trip (%.1f vs %.1f us), %.1f us at p99\n",
                    relayed.medianUs - direct.medianUs, relayed.medianUs, direct.medianUs,
                    relayed.p99Us - direct.p99Us);
    benchmark::Shutdown();
    // By now each pair has been destroyed at the end of its benchmark, so no ENet host outlives
    // the library.
    enet_deinitialize();
    return 0;
}
