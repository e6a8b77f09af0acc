#pragma once
#include <memory>
#include <string>

#include "engine/core/App.h"

namespace ta::test {

// An App for tests: fixed seed, preferences in memory, log captured (stderr only for warnings and errors).
inline std::unique_ptr<App> MakeApp(std::string name = "test", uint64_t seed = 1) {
    AppConfig cfg;
    cfg.name = std::move(name);
    cfg.seed = seed;
    cfg.stderrLevel = LogLevel::Warning;
    return std::make_unique<App>(cfg);
}

inline std::shared_ptr<CaptureSink> Capture(App& app) {
    auto sink = std::make_shared<CaptureSink>();
    app.log.AddSink(sink);
    return sink;
}

// Steps every App the same virtual time, frame by frame.
template <class... Apps>
void StepFor(double seconds, double dt, Apps&... apps) {
    int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) (apps.Step(dt), ...);
}

}  // namespace ta::test
