// Lobby queries per second and their p99 latency at 50 keep-alive connections, beside a
// bare cpp-httplib endpoint answering a fixed JSON body, measured in the same run.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "BenchServer.h"
#include "services/protocol/Api.h"

namespace ta::services {
namespace {

using Clock = std::chrono::steady_clock;

// Also the number of accounts signed in for the lobby run, so there each thread queries with its
// own token.
constexpr int kConnections = 50;
constexpr auto kDuration = std::chrono::seconds(3);
constexpr int kLobbies = 20;

// Latencies are in microseconds. Everything stays zero when no request was timed, and main reads a
// zero rate as "not measured".
struct LoadResult {
    double requestsPerSecond = 0;
    double p50Us = 0;
    double p99Us = 0;
    std::int64_t failures = 0;
};

// kConnections threads, each with its own keep-alive client, for kDuration.
LoadResult RunLoad(std::uint16_t port, const std::string& path, const std::vector<std::string>& tokens) {
    // One slot per thread, created before any thread starts. The outer vector never grows while
    // they run, so each thread can append to its own slot without a lock.
    std::vector<std::vector<float>> latencies(kConnections);
    std::atomic<std::int64_t> failures{0};
    const auto start = Clock::now();
    // All threads share this deadline but check it only between requests, so one begun just before
    // it still runs to its end.
    const auto end = start + kDuration;
    std::vector<std::thread> threads;
    for (int c = 0; c < kConnections; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_tcp_nodelay(true);
            client.set_keep_alive(true);
            httplib::Headers headers;
            // With no tokens, as for the bare endpoint, the header is left out; the check also
            // keeps the modulo from dividing by zero.
            if (!tokens.empty()) headers.emplace("Authorization", "Bearer " + tokens[c % tokens.size()]);
            auto& mine = latencies[c];
            // Room for about 66,000 requests a second over 3 s, so the vector is unlikely to
            // reallocate during the load.
            mine.reserve(200000);
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                const auto result = client.Get(path, headers);
                const auto t1 = Clock::now();
                // A failed request still adds a latency sample and counts towards the rate; Report
                // is what marks the run as failed.
                if (!result || result->status != 200) ++failures;
                mine.push_back(std::chrono::duration<float, std::micro>(t1 - t0).count());
            }
        });
    }
    for (auto& t : threads) t.join();
    // Taken after the joins, so the divisor covers the requests that overran the deadline as well.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<float> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    LoadResult r;
    r.failures = failures;
    if (all.empty()) return r;
    r.requestsPerSecond = static_cast<double>(all.size()) / seconds;
    r.p50Us = all[all.size() / 2];
    // The integer index stays below the size: 1000 samples give 990, a single sample gives 0.
    r.p99Us = all[all.size() * 99 / 100];
    return r;
}

void Report(benchmark::State& state, const LoadResult& r) {
    state.counters["req_per_s"] = r.requestsPerSecond;
    state.counters["p50_us"] = r.p50Us;
    state.counters["p99_us"] = r.p99Us;
    if (r.failures > 0) state.SkipWithError("some requests failed");
}

}  // namespace
}  // namespace ta::services

int main(int argc, char** argv) {
    using namespace ta::services;
    benchmark::Initialize(&argc, argv);
    // Declared outside the benchmarks, which fill them by reference, so the two can be compared
    // after both have run.
    LoadResult bare, lobby;

    benchmark::RegisterBenchmark("bare_httplib_json_endpoint",
                                 [&](benchmark::State& state) {
                                     httplib::Server server;
                                     server.set_tcp_nodelay(true);
                                     server.Get("/v1/lobbies",
                                                [](const httplib::Request&, httplib::Response& res) {
                                                    res.set_content(R"({"results":[]})", "application/json");
                                                });
                                     // Binding before the thread starts makes the port known here;
                                     // the thread then only has to accept connections.
                                     const int port = server.bind_to_any_port("127.0.0.1");
                                     std::thread thread([&] { server.listen_after_bind(); });
                                     // Without this wait the first requests could come before the
                                     // server accepts them.
                                     while (!server.is_running())
                                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                     for (auto _ : state)
                                         bare = RunLoad(static_cast<std::uint16_t>(port), "/v1/lobbies", {});
                                     // Makes listen_after_bind return; joining first would wait
                                     // forever.
                                     server.stop();
                                     thread.join();
                                     Report(state, bare);
                                 })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);

    benchmark::RegisterBenchmark(
        "lobby_query_count10",
        [&](benchmark::State& state) {
            Server server(BenchConfig(), nullptr, Silent());
            server.Start();
            std::vector<std::string> tokens;
            {
                // This client lives only in the inner block, so its connection is closed before
                // the load begins.
                httplib::Client client("127.0.0.1", server.HttpPort());
                client.set_tcp_nodelay(true);
                for (int i = 0; i < kConnections; ++i)
                    tokens.push_back(
                        FromJson<SignInAnswer>(client.Post("/v1/auth/anonymous")->body).sessionToken);
                // The first account creates every lobby, while all the accounts query them.
                const httplib::Headers host = {{"Authorization", "Bearer " + tokens[0]}};
                for (int i = 0; i < kLobbies; ++i)
                    client.Post("/v1/lobbies", host,
                                ToJson(LobbyCreateRequest{"CODE" + std::to_string(i), 4, false}),
                                "application/json");
            }
            for (auto _ : state) lobby = RunLoad(server.HttpPort(), "/v1/lobbies", tokens);
            Report(state, lobby);
        })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);

    benchmark::RunSpecifiedBenchmarks();
    // A benchmark left out by a command-line filter leaves its rate at 0, and then there is no
    // ratio to print.
    if (bare.requestsPerSecond > 0 && lobby.requestsPerSecond > 0)
        std::printf(
            "lobby query (10 of %d lobbies, signed in) vs bare endpoint: %.2fx the requests/s, %.2fx the "
            "p99\n",
            kLobbies, lobby.requestsPerSecond / bare.requestsPerSecond, lobby.p99Us / bare.p99Us);
    benchmark::Shutdown();
    return 0;
}
