#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Subsystem.h"

namespace ta {

class App;
class MainThreadQueue;
class WebRequest;

// One worker thread per App running every transfer on a libcurl multi handle. Shutdown aborts what is
// still in flight, so an endpoint that never answers cannot hold the App's exit.
class WebClient : public Subsystem {
public:
    explicit WebClient(App& app);
    ~WebClient() override;
    void Submit(std::shared_ptr<WebRequest> request);
    void Abort(const std::shared_ptr<WebRequest>& request);
    void OnShutdown(App&) override { Stop(); }

private:
    struct Impl;
    void Stop();
    std::unique_ptr<Impl> impl_;
};

}  // namespace ta
