// The relay's forwarding rate and the round trip it adds, beside direct ENet between the same two
// peers and ENet through a plain UDP forwarder, in the same run. 64-byte reliable messages on 127.0.0.1.
//  - stream: a client sends as fast as ENet's window lets it, the host counts arrivals;
//    the relay's figure is also given per second of CPU of its one thread ("ta-relay").
//  - flood: 1 or 4 pairs streaming through the relay at once, each client with up to kWindow
//    messages on their way; the total, and the slowest and fastest pair.
//  - ping-pong: one message bounced by the host, both peers polled by one thread.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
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

#include "RelayBenchPairs.h"

namespace ta::services {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Payload bytes per message. Direct, forwarded and relayed runs all send messages built by the
// same encoder, so the paths are compared on equal data.
constexpr std::size_t kPayload = 64;
constexpr auto kStreamDuration = std::chrono::seconds(2);
// Round trips that are timed; PingPong makes 100 more before them and drops those.
constexpr int kPings = 5000;
// Messages in flight at most per client: under the relay's bound of what one source may have waiting
// for one target (4,096), past which it would cut the client off.
constexpr std::int64_t kWindow = 4000;

// Messages per second from client to host; host-to-client target id is `echoTarget`.
double Stream(Endpoint& host, Endpoint& client) {
    // Encoded once and reused for every send, since ENet copies the bytes into each packet. On a
    // direct connection the target id in it is just data that nobody reads.
    const Bytes message = relay::EncodeData(relay::kHostClientId, Bytes(kPayload, 0x5A));
    std::atomic<std::int64_t> received{0};
    std::atomic<bool> done{false};
    // An ENet host may be used by one thread at a time: from here to the join this thread alone
    // touches host.host, and the calling thread alone touches client.host. They share only the two
    // atomics.
    std::thread receiver([&] {
        ENetEvent event;
        while (!done) {
            // The 1 ms timeout bounds how long the thread sleeps before it looks at `done` again.
            int r = enet_host_service(host.host, &event, 1);
            while (r > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    // Relaxed order is enough because the counter guards no other data; the sender
                    // may read a slightly old value, which only makes it send less.
                    received.fetch_add(1, std::memory_order_relaxed);
                    enet_packet_destroy(event.packet);
                }
                // Takes the events already queued without touching the socket, so a burst is
                // counted before the next service call.
                r = enet_host_check_events(host.host, &event);
            }
        }
    });
    std::int64_t sent = 0;
    const auto start = SteadyClock::now();
    const auto end = start + kStreamDuration;
    // -1 means the first pass has not ended yet.
    std::int64_t atStart = -1;
    ENetEvent event;
    while (SteadyClock::now() < end) {
        // Two limits: at most 256 messages per pass, so that ENet is serviced regularly, and fewer
        // than kWindow sent but not yet counted by the host. With 4,100 sent and 100 received the
        // difference is 4,000, and sending pauses until more arrive.
        for (int i = 0; i < 256 && sent - received.load(std::memory_order_relaxed) < kWindow; ++i, ++sent)
            Send(client.peer, message);
        // Sends what is queued and takes in acknowledgements without waiting. Without this call
        // the queued messages would not leave and the window would stay shut.
        while (enet_host_service(client.host, &event, 0) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        // What arrived during the first pass is left out of the total, while the clock still runs
        // from `start`.
        if (atStart < 0) atStart = received;
    }
    // Read while the receiver still runs, so messages still on their way are not counted. The
    // clamp covers a loop that never ran, where atStart is still -1.
    const std::int64_t total = received - std::max<std::int64_t>(atStart, 0);
    // Taken before the join, so that stopping the receiver is not timed. 600,000 arrivals in 2
    // seconds give 300,000 messages per second.
    const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
    done = true;
    receiver.join();
    return static_cast<double>(total) / seconds;
}

// All zero when a pair could not be bound; the caller takes a total of 0 as failure.
struct FloodResult {
    double total = 0, slowest = 0, fastest = 0;
};

// `pairs` pairs stream at once, each on threads of its own.
FloodResult Flood(const Server& server, int pairs) {
    // Held by pointer, so a growing vector moves pointers and not the pairs, whose destructor
    // frees their ENet hosts.
    std::vector<std::unique_ptr<RelayPair>> all;
    // Every pair is bound before the first thread starts, so no handshake overlaps the measured
    // streams.
    for (int i = 0; i < pairs; ++i) {
        all.push_back(std::make_unique<RelayPair>(server));
        if (!all.back()->ok) return {};
    }
    // Sized before the threads start: each writes its own element, so no lock is needed and the
    // vector must not grow meanwhile.
    std::vector<double> rates(pairs);
    std::vector<std::thread> threads;
    for (int i = 0; i < pairs; ++i)
        threads.emplace_back([&, i] { rates[i] = Stream(all[i]->host, all[i]->client); });
    // The rates may be read only after every join. Each Stream also runs a receiver thread, so 4
    // pairs keep 8 threads busy beside the server's.
    for (auto& t : threads) t.join();
    FloodResult r;
    for (double rate : rates) r.total += rate;
    // Needs at least one pair; with none there would be no element to read.
    r.slowest = *std::min_element(rates.begin(), rates.end());
    r.fastest = *std::max_element(rates.begin(), rates.end());
    return r;
}

// Times in microseconds; zeros mean that the benchmark did not run, which main checks before it
// prints.
struct RoundTrips {
    double medianUs = 0;
    double p99Us = 0;
};

// The host answers each message at once; one thread polls both ends so neither sleeps.
RoundTrips PingPong(Endpoint& host, Endpoint& client, ENetPeer* hostToClient, std::uint32_t clientId) {
    const Bytes ping = relay::EncodeData(relay::kHostClientId, Bytes(kPayload, 1));
    const Bytes pong = relay::EncodeData(clientId, Bytes(kPayload, 2));
    std::vector<double> samples;
    samples.reserve(kPings);
    ENetEvent event;
    // The first 100 rounds warm up the path and are not recorded.
    for (int i = 0; i < kPings + 100; ++i) {
        const auto t0 = SteadyClock::now();
        Send(client.peer, ping);
        // Sending only queues the packet; the flush puts it on the wire now instead of at the next
        // service call.
        enet_host_flush(client.host);
        bool back = false;
        // Ends only when the answer is back. Messages are reliable, so ENet resends a lost one as
        // the polling goes on, and the delay shows up in that sample.
        while (!back) {
            // Events other than a received packet are passed over, and the loop polls again.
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
    // Samples are sorted, so positions give percentiles: of 5,000, index 2,500 is the median and
    // index 4,950 the 99th percentile.
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// CPU seconds used so far by this process's thread of that name.
double ThreadCpuSeconds(const std::string& name) {
    // Linux lists each thread of the process as a folder here, with its name in `comm` and its
    // counters in `stat`. The first thread with the name is taken.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string n;
        std::getline(comm, n);
        if (n != name) continue;
        std::ifstream stat(task.path() / "stat");
        std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The thread name is the second field of `stat`, in parentheses, and may itself hold
        // spaces or parentheses. Cutting after the last one and the space behind it leaves the
        // text starting at field 3.
        std::istringstream rest(all.substr(all.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        // Counts fields as the proc manual does, from 1: field 14 is user time and field 15 system
        // time, both in clock ticks.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14) utime = std::stol(field);
            if (i == 15) stime = std::stol(field);
        }
        // At 100 ticks per second, 150 user and 50 system ticks make 2.0 seconds. One tick is the
        // finest step this can show.
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // No such thread: two readings of 0 give a difference of 0, which the caller checks before
    // dividing.
    return 0;
}

}  // namespace
}  // namespace ta::services

// Registers the benchmarks, runs the chosen ones and then prints comparisons across them. The
// callbacks capture main's locals by reference, so they must run before main returns. They also
// leave their results there, since a benchmark's state is gone once it ends.
int main(int argc, char** argv) {
    using namespace ta::services;
    benchmark::Initialize(&argc, argv);
    // Must come before the first ENet host is created; the pairs make theirs inside the callbacks.
    enet_initialize();
    double directRate = 0, relayRate = 0;
    RoundTrips direct, forwarded, relayed;
    FloodResult flood1, flood4;

    // One iteration is enough, as Stream itself runs for kStreamDuration and returns an average.
    // Real time is used because much of the work happens on other threads.
    benchmark::RegisterBenchmark("direct_enet_stream",
                                 [&](benchmark::State& state) {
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
                                     Server server(BenchConfig(), nullptr, Silent());
                                     server.Start();
                                     // Declared after the server, so its hosts are destroyed while
                                     // the relay still runs.
                                     RelayPair pair(server);
                                     if (!pair.ok) return state.SkipWithError("relay bind failed");
                                     // Read after the pair is bound, so the relay's work for the
                                     // handshakes is not charged to the stream.
                                     const double cpu0 = ThreadCpuSeconds("ta-relay");
                                     const auto t0 = SteadyClock::now();
                                     for (auto _ : state) relayRate = Stream(pair.host, pair.client);
                                     const double wall =
                                         std::chrono::duration<double>(SteadyClock::now() - t0).count();
                                     const double cpu = ThreadCpuSeconds("ta-relay") - cpu0;
                                     state.counters["msgs_per_s"] = relayRate;
                                     state.counters["relay_cpu_share"] = cpu / wall;
                                     // Rate times wall time is the number of messages, here
                                     // divided by the CPU seconds spent: 300,000 per second over 2
                                     // seconds with 1.5 seconds of CPU gives 400,000.
                                     if (cpu > 0)
                                         state.counters["msgs_per_relay_cpu_s"] = relayRate * wall / cpu;
                                 })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);

    for (const int pairs : {1, 4}) {
        benchmark::RegisterBenchmark(pairs == 1 ? "relay_flood_1_pair" : "relay_flood_4_pairs",
                                     [&, pairs](benchmark::State& state) {
                                         Server server(BenchConfig(), nullptr, Silent());
                                         server.Start();
                                         FloodResult& r = pairs == 1 ? flood1 : flood4;
                                         for (auto _ : state) r = Flood(server, pairs);
                                         if (r.total <= 0) return state.SkipWithError("relay bind failed");
                                         state.counters["msgs_per_s"] = r.total;
                                         state.counters["slowest_pair"] = r.slowest;
                                         state.counters["fastest_pair"] = r.fastest;
                                     })
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
    }

    benchmark::RegisterBenchmark("forwarder_enet_ping_pong",
                                 [&](benchmark::State& state) {
                                     // The relay is compared with this path too, because both have
                                     // one extra process hop on loopback.
                                     DirectPair pair(true);
                                     if (!pair.ok) return state.SkipWithError("ENet did not connect");
                                     for (auto _ : state)
                                         forwarded = PingPong(pair.host, pair.client, pair.host.peer,
                                                              relay::kHostClientId);
                                     state.counters["rtt_median_us"] = forwarded.medianUs;
                                     state.counters["rtt_p99_us"] = forwarded.p99Us;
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
                                     // Answers are addressed to client id 1, since here the relay
                                     // reads the target id.
                                     for (auto _ : state)
                                         relayed = PingPong(pair.host, pair.client, pair.host.peer, 1);
                                     state.counters["rtt_median_us"] = relayed.medianUs;
                                     state.counters["rtt_p99_us"] = relayed.p99Us;
                                 })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);

    benchmark::RunSpecifiedBenchmarks();
    // A filter on the command line or a failed setup leaves a result at 0; each summary needs both
    // of its figures, which also avoids a division by zero.
    if (directRate > 0 && relayRate > 0)
        std::printf("relay stream: %.0f msgs/s, %.2fx direct ENet (%.0f msgs/s)\n", relayRate,
                    relayRate / directRate, directRate);
    if (flood1.total > 0 && flood4.total > 0)
        std::printf(
            "relay flood: 1 pair %.0f msgs/s; 4 pairs %.0f msgs/s in total (slowest pair %.0f, fastest %.0f)\n",
            flood1.total, flood4.total, flood4.slowest, flood4.fastest);
    if (forwarded.medianUs > 0 && relayed.medianUs > 0)
        std::printf("relay round trip vs a plain UDP forwarder: %.2fx the median (%.1f vs %.1f us), %.2fx the p99\n",
                    relayed.medianUs / forwarded.medianUs, relayed.medianUs, forwarded.medianUs,
                    relayed.p99Us / forwarded.p99Us);
    // The p99 figure is the difference between two percentiles, not a percentile of the added
    // delay. Medians of 60 and 35 us print 25.0 us.
    if (direct.medianUs > 0 && relayed.medianUs > 0)
        std::printf("one relay hop adds %.1f us to the median round trip (%.1f vs %.1f us), %.1f us at p99\n",
                    relayed.medianUs - direct.medianUs, relayed.medianUs, direct.medianUs,
                    relayed.p99Us - direct.p99Us);
    benchmark::Shutdown();
    // Every ENet host is gone by now, as the pairs live inside the callbacks.
    enet_deinitialize();
    return 0;
}
