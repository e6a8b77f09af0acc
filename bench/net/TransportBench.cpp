// Raw transport throughput: 64-byte messages from a client to the host, in batches, on the
// loopback transport and on ENet over 127.0.0.1. The framework's remote-call figure is
// meant to sit beside these, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "net/transport/EnetTransport.h"
#include "net/transport/LoopbackTransport.h"

namespace ta::net {
namespace {

constexpr int kBatch = 1000;
const std::vector<std::uint8_t> kMessage(64, 0x5A);

Channel ChannelOf(const benchmark::State& state) {
    return state.range(0) == 0 ? Channel::ReliableOrdered : Channel::UnreliableSequenced;
}

int DrainData(ITransport& t) {
    int n = 0;
    while (auto e = t.Poll()) n += e->type == TransportEventType::Data;
    return n;
}

void BM_LoopbackMessages(benchmark::State& state) {
    auto hub = std::make_shared<LoopbackHub>();
    LoopbackTransport host(hub), client(hub);
    host.StartServer();
    client.StartClient();
    double now = 0;
    for (int i = 0; i < 3; ++i) {
        host.Update(now += 0.01);
        client.Update(now);
        DrainData(host);
        DrainData(client);
    }
    if (client.State() != TransportState::Connected) state.SkipWithError("loopback did not connect");
    const Channel channel = ChannelOf(state);
    std::int64_t received = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) client.Send(kServerPeer, channel, kMessage);
        host.Update(now += 0.01);
        received += DrainData(host);
    }
    state.SetItemsProcessed(received);
}
BENCHMARK(BM_LoopbackMessages)->Arg(0)->Arg(1)->ArgName("unreliable");

// Real sockets: the host is serviced until the batch is in, or until it stops arriving
// (unreliable packets may be dropped by a full socket buffer); items count what arrived.
void BM_EnetMessages(benchmark::State& state) {
    EnetConfig config;
    config.shutdownTimeout = 0.5;
    EnetTransport host(config);
    if (!host.StartServer()) {
        state.SkipWithError("enet server did not start");
        return;
    }
    config.port = host.BoundPort();
    EnetTransport client(config);
    client.StartClient();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (client.State() != TransportState::Connected && std::chrono::steady_clock::now() < deadline) {
        host.Update(0);
        client.Update(0);
        DrainData(host);
        DrainData(client);
    }
    if (client.State() != TransportState::Connected) {
        state.SkipWithError("enet did not connect");
        return;
    }
    const Channel channel = ChannelOf(state);
    std::int64_t received = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) client.Send(kServerPeer, channel, kMessage);
        client.Flush();
        int got = 0;
        auto lastProgress = std::chrono::steady_clock::now();
        while (got < kBatch &&
               std::chrono::steady_clock::now() - lastProgress < std::chrono::milliseconds(50)) {
            host.Update(0);
            client.Update(0);
            const int n = DrainData(host);
            DrainData(client);
            if (n > 0) lastProgress = std::chrono::steady_clock::now();
            got += n;
        }
        received += got;
    }
    state.SetItemsProcessed(received);
    state.counters["delivered"] = benchmark::Counter(static_cast<double>(received) /
                                                     (static_cast<double>(state.iterations()) * kBatch));
    client.Shutdown();
    host.Shutdown();
}
BENCHMARK(BM_EnetMessages)->Arg(0)->Arg(1)->ArgName("unreliable")->UseRealTime();

}  // namespace
}  // namespace ta::net

BENCHMARK_MAIN();
