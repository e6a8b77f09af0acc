#pragma once
#include <string>

#include "engine/core/Task.h"
#include "services/client/ServicesConfig.h"
#include "services/client/ServicesException.h"
#include "services/client/ServicesHttp.h"
#include "services/client/SessionStore.h"

namespace ta {
class App;
}

namespace ta::services {

// The online services of one App: where the daemon is, whether the SDK is initialised, the HTTP
// worker and the session file. The authentication, relay and lobby services stand on it.
class OnlineServices {
public:
    explicit OnlineServices(App& app) : app_(app) {}

    // Before Initialize; a later call affects the next initialisation only.
    void Configure(ServicesConfig config);
    const ServicesConfig& config() const { return config_; }

    // Checks that the daemon answers and opens the session file. Fails with
    // ServicesInitializationException; a second call after success answers at once.
    Task<> Initialize();
    bool IsInitialized() const { return initialized_; }

    template <class E>
    void RequireInitialized() const {
        if (!initialized_)
            throw E("the online services are not initialised: call Initialize first", 0, "not_initialized");
    }
    // One request to the daemon, answered on this App's main thread; never throws for a refusal.
    Task<HttpReply> Fetch(HttpMethod method, std::string path, std::string body = {}, std::string token = {});
    SessionStore& session() { return session_; }

private:
    App& app_;
    ServicesConfig config_;
    SessionStore session_;
    bool initialized_ = false;
};

}  // namespace ta::services
