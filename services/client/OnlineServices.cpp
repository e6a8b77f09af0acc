/*
 * Holds the daemon's address and readiness, and carries requests to it through the HTTP worker.
 * Initialize probes the address with Fetch, then opens the session file and marks the services
 * ready. Fetch wraps the worker's result so that the waiting coroutine resumes on the owning App's
 * main thread.
 */
#include "services/client/OnlineServices.h"

#include "engine/core/App.h"
#include "engine/core/PlayerPrefs.h"
#include "services/client/ServiceClient.h"

namespace ta::services {
namespace {

// Awaits a worker's answer and resumes on this App's main thread, even when the operation was
// started outside the App's frame (start-up code, a test), where no App is current.
template <class T>
struct ResumeOn {
    App& app;
    AsyncResult<T> result;

    // Going through await_suspend each time lets the result register the coroutine while the scope
    // below is in place.
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
        // Needed only while the result registers the coroutine; the scope ends when this function
        // returns.
        App::Scope scope(app);
        return result.await_suspend(h);
    }
    T await_resume() { return result.await_resume(); }
};

// Request paths begin with a slash, so one left on the address would be doubled. An address of
// slashes alone becomes empty, which Initialize reports as not configured.
std::string WithoutTrailingSlash(std::string address) {
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

}  // namespace

void OnlineServices::Configure(ServicesConfig config) {
    config.address = WithoutTrailingSlash(std::move(config.address));
    config_ = std::move(config);
}

Task<> OnlineServices::Initialize() {
    if (initialized_) co_return;
    if (config_.address.empty())
        throw ServicesInitializationException(
            "no address of the online services is configured (TANKARENA_SERVICES=http://host:port, or the "
            "embedded daemon)",
            0, "not_configured");
    std::string probe = "/generate_204";
    const HttpReply reply = co_await Fetch(HttpMethod::Get, std::move(probe));
    // Exactly 204 is required: some other web server at this address might well answer 200.
    if (reply.status != 204) {
        auto refusal = RefusalOf(reply, config_.address);
        // With status 0 there is no HTTP status to report, so the refusal's own message is used
        // when there is one.
        std::string message = refusal && reply.status == 0
                                  ? refusal->message
                                  : "the server at " + config_.address +
                                        " is not the online services: /generate_204 answered HTTP " +
                                        std::to_string(reply.status);
        throw ServicesInitializationException(message, static_cast<int>(reply.status),
                                              refusal ? refusal->kind : "bad_answer");
    }
    if (!session_.isOpen()) {
        const auto file =
            config_.sessionFile.empty() ? UserDataDirectory() / "services-session.json" : config_.sessionFile;
        // A file that cannot be opened only warns. Sign-in still works, as it checks isOpen before
        // saving.
        if (auto problem = session_.Open(file))
            app_.log.Warning("Online services: the session will not be kept for the next run: " + *problem);
    }
    // Set last, so a failed probe leaves the services uninitialised and Initialize can be called
    // again.
    initialized_ = true;
}

// Does not require initialisation, because Initialize itself sends its probe through here.
Task<HttpReply> OnlineServices::Fetch(HttpMethod method, std::string path, std::string body,
                                      std::string token) {
    HttpCall call{.method = method,
                  .url = config_.address + path,
                  .body = std::move(body),
                  .token = std::move(token),
                  .connectTimeout = config_.connectTimeout,
                  .timeout = config_.requestTimeout};
    ResumeOn<HttpReply> answer{app_, app_.Get<ServicesHttp>().Send(std::move(call))};
    co_return co_await answer;
}

}  // namespace ta::services
