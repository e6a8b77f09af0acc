/*
 * Decides which daemon the game talks to and returns its address, along with ownership of the
 * embedded server if one was started. A configured address is taken without a probe; otherwise
 * Start tries to run a server on loopback, and when that fails it probes the same HTTP port for
 * one already answering. StartupOptionsFromEnvironment supplies the options that Start consumes.
 */
#include "services/embedded/ServicesStartup.h"

#include <curl/curl.h>

#include <cstdlib>

#include "engine/core/PlayerPrefs.h"
#include "services/server/Server.h"

namespace ta::services {
namespace {

// Reporting every byte as handled keeps curl from aborting the transfer, and the body stays off
// standard output, curl's default.
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

std::string LocalAddress(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace

ServicesStartupOptions StartupOptionsFromEnvironment() {
    ServicesStartupOptions options;
    // A variable set to nothing counts as unset, so address stays empty and Start goes the
    // embedded way.
    if (const char* address = std::getenv(kServicesAddressVariable); address && *address)
        options.address = address;
    return options;
}

bool AnswersAsServices(const std::string& address, double timeoutSeconds) {
    // Paired with the cleanup below; libcurl counts these calls, so other users of it in this
    // process are not shut down.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    bool answers = false;
    if (easy) {
        const std::string url = address + "/generate_204";
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds * 1000));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
        // Stays 0 when the transfer fails, so only a completed reply with status 204 counts as an
        // answer.
        long status = 0;
        if (curl_easy_perform(easy) == CURLE_OK) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        answers = status == 204;
        curl_easy_cleanup(easy);
    }
    curl_global_cleanup();
    return answers;
}

ServicesStartup ServicesStartup::Start(ServicesStartupOptions options) {
    ServicesStartup startup;
    startup.config_.sessionFile = options.sessionFile;
    if (options.address) {
        startup.config_.address = *options.address;
        startup.origin_ = ServicesOrigin::Configured;
        return startup;
    }
    startup.config_.address = LocalAddress(options.httpPort);

    ServerConfig config;
    config.listenAddress = "127.0.0.1";
    config.httpPort = options.httpPort;
    config.relayPort = options.relayPort;
    config.dbPath =
        (options.database.empty() ? UserDataDirectory() / "services.db" : options.database).string();
    // Binding first, looking second: of two games starting at once exactly one gets the ports, and the
    // other then finds it.
    auto server = std::make_unique<Server>(config, nullptr, options.log);
    try {
        server->Start();
        // server_ is set only on this path, so with the other two origins there is no daemon to
        // stop at the end.
        startup.server_ = std::move(server);
        startup.origin_ = ServicesOrigin::StartedHere;
        return startup;
    } catch (const ServerError& e) {
        if (!AnswersAsServices(startup.config_.address, options.probeTimeout))
            throw ServicesStartupError("cannot start the embedded online services on 127.0.0.1 (" +
                                       std::string(e.what()) + "), and no Tank Arena daemon answers at " +
                                       startup.config_.address);
    }
    startup.origin_ = ServicesOrigin::FoundRunning;
    return startup;
}

// Defaulted here, where Server is a complete type, as unique_ptr needs to destroy it; the header
// only declares Server.
ServicesStartup::ServicesStartup(ServicesStartup&&) noexcept = default;
ServicesStartup& ServicesStartup::operator=(ServicesStartup&&) noexcept = default;
ServicesStartup::~ServicesStartup() = default;

}  // namespace ta::services
