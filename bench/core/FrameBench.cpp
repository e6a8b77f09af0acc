// Frame-loop cost: an App holding 1,000 objects with an Update hook and 100 running routines,
// and the cost of one timed call.
#include <benchmark/benchmark.h>

#include "engine/core/App.h"

namespace {

using namespace ta;

struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += 90.0f * static_cast<float>(app().time.deltaTime); }
};

struct Pulse : Component {
    int beats = 0;
    Routine Beat() {
        while (true) {
            ++beats;
            co_await WaitForSeconds(0.05f);
        }
    }
};

std::unique_ptr<App> MakeScene(int objects, int routines) {
    AppConfig cfg;
    cfg.seed = 1;
    cfg.logToStderr = false;
    auto app = std::make_unique<App>(cfg);
    for (int i = 0; i < objects; ++i) app->CreateGameObject("o").AddComponent<Spinner>();
    for (int i = 0; i < routines; ++i) {
        auto& p = app->CreateGameObject("r").AddComponent<Pulse>();
        p.StartCoroutine(p.Beat());
    }
    app->Step(0.0);
    return app;
}

void BM_Frame(benchmark::State& state) {
    auto app = MakeScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) app->Step(1.0 / 60);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Frame)->Args({0, 0})->Args({1000, 100});

// One timed call scheduled and run: the cost the game pays per Invoke.
void BM_TimedCall(benchmark::State& state) {
    auto app = MakeScene(0, 0);
    auto& host = app->CreateGameObject("h").AddComponent<Spinner>();
    int calls = 0;
    const int batch = 1000;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) host.Invoke("tick", 0, [&] { ++calls; });
        app->Step(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * batch);
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_TimedCall);

}  // namespace

BENCHMARK_MAIN();
