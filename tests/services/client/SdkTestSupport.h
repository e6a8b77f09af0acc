#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/Task.h"
#include "services/client/AuthenticationService.h"
#include "services/client/LobbyService.h"
#include "services/client/OnlineServices.h"
#include "services/client/RelayService.h"
#include "tests/support/TestApp.h"

namespace ta::services::test {

// Steps the App on its virtual clock while the real daemon answers, until `done` holds or a
// generous real-time bound runs out.
bool StepUntil(App& app, const std::function<bool()>& done, double seconds = 10);

// The task's result; its failure is rethrown. Fails the test when it does not finish in time.
template <class T>
T Await(App& app, Task<T>& task) {
    EXPECT_TRUE(StepUntil(app, [&] { return task.done(); })) << "the operation did not finish";
    if constexpr (std::is_void_v<T>)
        task.Get();
    else
        return std::move(task.Get());
}
template <class T>
T Await(App& app, Task<T>&& task) {
    return Await(app, task);
}

// The failure an operation must end in: its type and the service's message.
template <class E, class T>
E Refusal(App& app, Task<T>&& task) {
    try {
        Await(app, task);
    } catch (const E& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "failed with another type: " << e.what();
        return E(e.what(), -1, "wrong type");
    }
    ADD_FAILURE() << "the operation succeeded";
    return E("", -1, "succeeded");
}

// One refusal a table of cases expects: what the operation was, and the status and message of the
// failure it must end in.
template <class E>
struct RefusalCase {
    const char* what;
    std::function<E()> refusal;
    int status;
    std::string message;
};

template <class E>
void ExpectRefusals(const std::vector<RefusalCase<E>>& cases) {
    for (const auto& c : cases) {
        const E e = c.refusal();
        EXPECT_EQ(e.status(), c.status) << c.what;
        EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
}

// A folder of its own below the system's temporary one, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// One game's SDK against a daemon: an App with the online services configured.
struct SdkApp {
    SdkApp(const std::string& address, const std::filesystem::path& sessionFile, std::string name = "sdk");
    std::unique_ptr<App> app;
    std::shared_ptr<CaptureSink> log;
    OnlineServices& online;
    AuthenticationService& auth;
    RelayService& relay;
    LobbyService& lobby;

    // Initialises and signs in, expecting both to succeed.
    void SignIn();
    template <class T>
    T Await(Task<T>&& task) {
        return test::Await(*app, task);
    }
    template <class E, class T>
    E Refusal(Task<T>&& task) {
        return test::Refusal<E>(*app, std::move(task));
    }
};

std::string LocalAddress(std::uint16_t port);

}  // namespace ta::services::test
