/*
 * Drives an App by hand while a real daemon answers over the network. An SdkApp is configured on
 * construction, SignIn then initialises it and signs in, and each wait goes through StepUntil,
 * which ties the app's virtual clock to a real-time limit.
 */
#include "tests/services/client/SdkTestSupport.h"

#include <unistd.h>

#include <atomic>

namespace ta::services::test {

// The condition is tested before the limit and before any step, so a finished task returns true
// without moving the clock. The sleep leaves the daemon real time to answer.
bool StepUntil(App& app, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        app.Step(0.01);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TempDir::TempDir() {
    // The process id separates test programs running side by side and the counter separates
    // folders within one. A folder left by an earlier process with the same id is cleared below.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("ta-sdk-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The overload with an error code does not throw; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

SdkApp::SdkApp(const std::string& address, const std::filesystem::path& sessionFile, std::string name)
    : app(ta::test::MakeApp(std::move(name))),
      log(ta::test::Capture(*app)),
      online(app->Get<OnlineServices>()),
      auth(app->Get<AuthenticationService>()),
      relay(app->Get<RelayService>()),
      lobby(app->Get<LobbyService>()) {
    // Must come before SignIn, whose Initialize works with this address and session file.
    online.Configure({.address = address, .sessionFile = sessionFile});
}

void SdkApp::SignIn() {
    Await(online.Initialize());
    Await(auth.SignInAnonymously());
    ASSERT_TRUE(auth.IsSignedIn());
}

std::string LocalAddress(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace ta::services::test
