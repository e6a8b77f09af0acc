/*
 * Runs web requests against real sockets on the local machine and checks what comes back: status,
 * error text, timeout and abort. Transfers go on in the background, but results reach the caller
 * only while the app is stepped, so the tests alternate steps with short sleeps. A small component
 * collects the responses from a coroutine. The last cases cover an app that shuts down with a
 * request pending and a request submitted after shutdown.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "engine/web/WebClient.h"
#include "engine/web/WebRequest.h"
#include "tests/support/RawSocket.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

// A local HTTP server on 127.0.0.1 with one route per status the probe must tell apart.
class LocalServer {
public:
    // Routes are registered before the thread starts. Binding comes first because it yields the
    // free port the system chose, and the constructor returns only once the server runs, so a test
    // can send at once.
    LocalServer() {
        server_.Get("/generate_204", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.status = 204;
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes the listening call return, and only then can the join finish. Destroying a
    // thread that is still joinable would end the program.
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

using test::RawSocket;

int ClosedPort() { return RawSocket(false).port; }  // nothing listens there once it is closed

struct Prober : Component {
    std::vector<WebResponse> results;
    // The url is taken by value so that it lives in the coroutine frame; a reference could dangle
    // once the coroutine is suspended. The request is kept there too, until the response arrives.
    Task<> Probe(std::string url) {
        auto request = WebRequest::Get(std::move(url));
        results.push_back(co_await request->Send());
    }
};

// Gives up after 5000 rounds, at least five seconds of real time, without reporting it. The caller
// has to check the condition afterwards.
void StepUntil(App& app, const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
        app.Step(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(WebRequest, ReportsStatusAndErrorText) {
    LocalServer server;
    struct Case {
        std::string url;
        bool success;
        long status;
        // An empty string demands no error at all; any other text only has to occur somewhere in
        // the error. "onnect" matches both "Connect" and "connect".
        std::string error;
    };
    const std::vector<Case> cases = {
        {server.Url("/generate_204"), true, 204, ""},
        {server.Url("/ok"), true, 200, ""},
        {server.Url("/missing"), false, 404, "HTTP/1.1 404 Not Found"},
        {server.Url("/broken"), false, 500, "HTTP/1.1 500 Internal Server Error"},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/generate_204", false, 0, "onnect"},
    };
    auto app = test::MakeApp();
    auto& prober = app->CreateGameObject("P").AddComponent<Prober>();
    for (const auto& c : cases) {
        {
            // The scope makes this app the current one while the coroutine starts, and ends before
            // the stepping begins.
            App::Scope scope(*app);
            prober.Probe(c.url).Forget();
        }
        StepUntil(*app, [&] { return !prober.results.empty(); });
        // Stops the test if the wait ran out, since the next line reads element 0.
        ASSERT_EQ(prober.results.size(), 1u) << c.url;
        const WebResponse& r = prober.results[0];
        EXPECT_EQ(r.success, c.success) << c.url;
        EXPECT_EQ(r.status, c.status) << c.url;
        if (c.error.empty())
            EXPECT_EQ(r.error, "") << c.url;
        else
            EXPECT_NE(r.error.find(c.error), std::string::npos) << c.url << ": " << r.error;
        // Left in place, the old result would end the next wait immediately.
        prober.results.clear();
    }
    EXPECT_EQ(prober.results.size(), 0u);
}

TEST(WebRequest, IsDoneChangesOnlyOnTheMainThreadAndTimeoutIsOptIn) {
    LocalServer server;
    auto app = test::MakeApp();
    App::Scope scope(*app);
    auto slow = WebRequest::Get(server.Url("/slow"));
    // 50 ms is far less than the 300 ms the route takes, so this request must time out. The other
    // one sets no limit and has to succeed on the same route.
    slow->timeoutSeconds = 0.05;
    auto patient = WebRequest::Get(server.Url("/slow"));
    (void)slow->Send();
    (void)patient->Send();
    // Long enough for both the timeout and the slow answer to have passed. As the app was not
    // stepped meanwhile, isDone must still be false.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(slow->isDone()) << "nothing lands between frames";
    StepUntil(*app, [&] { return slow->isDone() && patient->isDone(); });
    EXPECT_FALSE(slow->response().success);
    EXPECT_NE(slow->error().find("timed out"), std::string::npos) << "[" << slow->error() << "] " << slow->responseCode() << " " << slow->isDone();
    EXPECT_TRUE(patient->response().success);
}

TEST(WebRequest, AppShutdownAbortsARequestThatNeverAnswers) {
    // A listening socket that never accepts: the request hangs until the App goes away.
    RawSocket never(true);
    int port = never.port;
    auto app = test::MakeApp();
    auto& prober = app->CreateGameObject("P").AddComponent<Prober>();
    {
        App::Scope scope(*app);
        prober.Probe("http://127.0.0.1:" + std::to_string(port) + "/").Forget();
    }
    test::StepFor(0.1, 0.01, *app);
    // Must be read before the reset, because the reset destroys the prober and leaves this
    // reference dangling.
    EXPECT_TRUE(prober.results.empty());
    app.reset();  // must not hang, must not resume into the destroyed prober
    SUCCEED();
}

}  // namespace
}  // namespace ta

namespace ta {
namespace {

TEST(WebClient, ASubmitAfterShutdownCompletesAtOnceWithAnError) {
    auto app = test::MakeApp();
    auto& web = app->Get<WebClient>();
    // Called directly, so the client is shut down while the app still exists.
    web.OnShutdown(*app);
    std::optional<HttpReply> got;
    // The callback has to run inside this call: no frame is stepped afterwards, and the next line
    // already reads the reply.
    web.Submit(HttpCall{.url = "http://127.0.0.1:1/"}, [&](HttpReply r) { got = std::move(r); });
    ASSERT_TRUE(got) << "never left waiting";
    EXPECT_EQ(got->status, 0);
    EXPECT_EQ(got->error, WebClient::kAborted);
}

}  // namespace
}  // namespace ta
