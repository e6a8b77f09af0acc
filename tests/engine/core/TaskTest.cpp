#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Task.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

class ServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers from a worker thread, as an online service's client would.
AsyncResult<int> AnswerLater(int value, bool fail, std::vector<std::thread>& threads) {
    AsyncResult<int> r;
    threads.emplace_back([r, value, fail] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (fail)
            r.Reject(std::make_exception_ptr(ServiceError("service said no")));
        else
            r.Resolve(value);
    });
    return r;
}

struct Client : Component {
    std::vector<std::thread>* threads = nullptr;
    std::vector<std::string> seen;
    std::thread::id mainThread = std::this_thread::get_id();
    Task<int> Double(int v) {
        int got = co_await AnswerLater(v, false, *threads);
        EXPECT_EQ(std::this_thread::get_id(), mainThread) << "resumed on the main thread";
        co_return got * 2;
    }
    Task<> Run(bool fail) {
        seen.push_back("before");
        int a = co_await Double(21);
        seen.push_back("got " + std::to_string(a));
        int b = co_await AnswerLater(1, fail, *threads);
        seen.push_back("then " + std::to_string(b));
    }
    Task<> Caught() {
        try {
            co_await AnswerLater(0, true, *threads);
        } catch (const ServiceError& e) {
            seen.push_back(std::string("caught ") + e.what());
        }
    }
};

// An SDK-like service: not an engine object, so its own operations outlive any component.
struct Service {
    std::vector<std::thread>* threads = nullptr;
    Task<int> Fetch(int v) { co_return co_await AnswerLater(v, false, *threads); }
};

struct ServiceUser : Component {
    // The flag lives in the coroutine's frame, so setting it reads nothing of the destroyed component.
    Task<> Use(Service& service, std::shared_ptr<bool> resumed) {
        co_await service.Fetch(7);
        *resumed = true;
    }
};

struct TaskFixture : ::testing::Test {
    std::unique_ptr<App> app = test::MakeApp();
    std::shared_ptr<CaptureSink> log = test::Capture(*app);
    std::vector<std::thread> threads;
    Client& client = app->CreateGameObject("C").AddComponent<Client>();
    void SetUp() override { client.threads = &threads; }
    void TearDown() override {
        for (auto& t : threads) t.join();
    }
    void StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            app->Step(0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(TaskFixture, RunsUntilFirstWaitThenResumesOnMainThread) {
    App::Scope scope(*app);
    Task<> t = client.Run(false);
    EXPECT_EQ(client.seen, (std::vector<std::string>{"before"})) << "returns to the caller at its first wait";
    EXPECT_FALSE(t.done());
    StepUntil([&] { return t.done(); });
    ASSERT_TRUE(t.done());
    t.Get();
    EXPECT_EQ(client.seen, (std::vector<std::string>{"before", "got 42", "then 1"}));
}

TEST_F(TaskFixture, UncaughtFailureIsLoggedAndEndsOnlyThatOperation) {
    {
        App::Scope scope(*app);
        client.Run(true).Forget();
        client.Run(false).Forget();
    }
    // The two operations' answers come from separate threads in either order: wait for both ends.
    StepUntil([&] { return client.seen.size() >= 5 && log->Count(LogLevel::Error, "") > 0; });
    EXPECT_EQ(std::count(client.seen.begin(), client.seen.end(), "then 1"), 1);
    EXPECT_EQ(log->Count(LogLevel::Error, "ServiceError: service said no"), 1);
}

TEST_F(TaskFixture, ServiceFailureCanBeCaughtByType) {
    {
        App::Scope scope(*app);
        client.Caught().Forget();
    }
    StepUntil([&] { return !client.seen.empty(); });
    EXPECT_EQ(client.seen, (std::vector<std::string>{"caught service said no"}));
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0);
}

TEST_F(TaskFixture, PostedJobThatThrowsIsLoggedAndTheOthersStillRun) {
    int ran = 0;
    app->Post([] { throw std::runtime_error("posted job failed"); });
    app->Post([&] { ++ran; });
    app->Step(0.01);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "posted job failed"));
}

TEST_F(TaskFixture, OwnerDestroyedWhileWaitingUnwindsQuietly) {
    {
        App::Scope scope(*app);
        client.Run(false).Forget();
    }
    Destroy(client.gameObject());
    app->Step(0.01);
    for (auto& t : threads) t.join();
    threads.clear();
    app->Step(0.01);  // the answer arrives for a dead owner: no resume into freed memory, no error
    app->Step(0.01);
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0);
}

TEST_F(TaskFixture, ServiceOperationFinishingAfterItsCallerIsDestroyedDoesNotResumeIt) {
    Service service{&threads};
    auto& user = app->CreateGameObject("U").AddComponent<ServiceUser>();
    auto resumed = std::make_shared<bool>(false);
    {
        App::Scope scope(*app);
        user.Use(service, resumed).Forget();
    }
    Destroy(user.gameObject());
    app->Step(0.01);
    for (auto& t : threads) t.join();
    threads.clear();
    app->Step(0.01);
    app->Step(0.01);
    EXPECT_FALSE(*resumed);
    EXPECT_EQ(log->Count(LogLevel::Error, ""), 0);
}

// The routine pass resumes a routine when its own wait is over and knows nothing of a task's or an
// answer's resume: awaited there, one would be resumed twice, the second time after its frame was freed.
// A routine polls instead (WaitUntil on isDone), so awaiting either from a routine must not compile.
template <class Awaitable, class Promise>
concept AwaitableIn = requires(Awaitable& a, std::coroutine_handle<Promise> h) { a.await_suspend(h); };

TEST(TaskInARoutine, IsNotAwaitableThere) {
    EXPECT_FALSE((AwaitableIn<AsyncResult<int>, Routine::promise_type>));
    EXPECT_FALSE((AwaitableIn<Task<int>, Routine::promise_type>));
    EXPECT_FALSE((AwaitableIn<Task<>, Routine::promise_type>));
    EXPECT_TRUE((AwaitableIn<WaitUntil, Routine::promise_type>));
    EXPECT_TRUE((AwaitableIn<AsyncResult<int>, Task<>::promise_type>));
    EXPECT_TRUE((AwaitableIn<Task<int>, Task<>::promise_type>));
}

}  // namespace
}  // namespace ta
