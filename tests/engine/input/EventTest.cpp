/*
 * Pins down how delegates compare and how an event calls its handlers. Equality of target and
 * method is what lets Unsubscribe find a handler from a freshly built delegate, so it is tested
 * first. The event tests then fix the order of calls, the removal of duplicates, changes made
 * during a raise, exceptions, and use from several threads. Most of them read the outcome from a
 * shared log of strings in which each listener writes its name and the value it got.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/Event.h"

namespace ta {
namespace {

using Log = std::vector<std::string>;

// Listeners that share a log show the order of calls between them. Hit and Other have the same
// signature, so a test can tell two methods of one target apart. The log is held by pointer and
// must outlive the listener.
struct Listener {
    Log* log;
    std::string name;
    void Hit(int v) { log->push_back(name + std::to_string(v)); }
    void Other(int v) { log->push_back(name + "-other" + std::to_string(v)); }
};

// Global, so a test that counts must reset it first. It is not atomic, which is enough because one
// thread raises and the count is read after that thread is joined.
int freeCalls = 0;
void FreeHandler(int) { ++freeCalls; }
void OtherFreeHandler(int) {}

TEST(Delegate, EqualWhenSameTargetAndSameMethod) {
    Log log;
    Listener a{&log, "a"}, b{&log, "b"};
    struct Case {
        const char* what;
        Delegate<int> x, y;
        bool equal;
    };
    const Case cases[] = {
        {"same target, same method", {&a, &Listener::Hit}, {&a, &Listener::Hit}, true},
        {"same target, other method", {&a, &Listener::Hit}, {&a, &Listener::Other}, false},
        {"other target, same method", {&a, &Listener::Hit}, {&b, &Listener::Hit}, false},
        {"same free function", Delegate<int>(&FreeHandler), Delegate<int>(&FreeHandler), true},
        {"other free function", Delegate<int>(&FreeHandler), Delegate<int>(&OtherFreeHandler), false},
        {"method and function", {&a, &Listener::Hit}, Delegate<int>(&FreeHandler), false},
    };
    // Compared both ways round, since equality must not depend on which side holds the method and
    // which the function.
    for (const auto& c : cases) {
        EXPECT_EQ(c.x == c.y, c.equal) << c.what;
        EXPECT_EQ(c.y == c.x, c.equal) << c.what << " (reversed)";
    }
}

TEST(Event, HandlersRunInSubscriptionOrder) {
    Log log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> e;
    EXPECT_TRUE(e.empty());
    // b goes in before a, so sorting by name would give a different log.
    e.Subscribe(&b, &Listener::Hit);
    e.Subscribe(&a, &Listener::Hit);
    e.Subscribe(&b, &Listener::Other);
    e.Raise(1);
    EXPECT_EQ(log, (Log{"b1", "a1", "b-other1"}));
}

TEST(Event, UnsubscribeRemovesOnlyTheMostRecentEqualHandler) {
    Log log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> e;
    e.Subscribe(&a, &Listener::Hit);
    e.Subscribe(&b, &Listener::Hit);
    e.Subscribe(&a, &Listener::Hit);
    // The list is a, b, a. Removing from the back leaves a, b; removing the first match would
    // leave b, a and change the order of the log.
    e.Unsubscribe(&a, &Listener::Hit);
    e.Raise(1);
    EXPECT_EQ(log, (Log{"a1", "b1"})) << "the later copy goes, the earlier one stays in its place";
    log.clear();
    e.Unsubscribe(&a, &Listener::Hit);
    e.Raise(2);
    EXPECT_EQ(log, (Log{"b2"}));
}

TEST(Event, UnsubscribingAnAbsentHandlerChangesNothing) {
    Log log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> e;
    e.Subscribe(&a, &Listener::Hit);
    e.Unsubscribe(&b, &Listener::Hit);
    e.Unsubscribe(&a, &Listener::Other);
    e.Unsubscribe(Delegate<int>(&FreeHandler));
    EXPECT_EQ(e.size(), 1u);
    e.Raise(3);
    EXPECT_EQ(log, (Log{"a3"}));
}

TEST(Event, ARaiseUsesTheHandlersOfItsStart) {
    Log log;
    Event<int> e;
    Listener late{&log, "late"}, added{&log, "added"};
    // Removes a handler that is still waiting its turn in the running raise, and adds one at the
    // end. The raise must keep to the list it started with.
    struct Changer {
        Event<int>* e;
        Listener* late;
        Listener* added;
        void Hit(int) {
            e->Unsubscribe(late, &Listener::Hit);
            e->Subscribe(added, &Listener::Hit);
        }
    } changer{&e, &late, &added};
    e.Subscribe(&changer, &Changer::Hit);
    e.Subscribe(&late, &Listener::Hit);
    e.Raise(1);
    EXPECT_EQ(log, (Log{"late1"})) << "removed during the raise, still called; added during it, not yet";
    log.clear();
    e.Unsubscribe(&changer, &Changer::Hit);
    e.Raise(2);
    EXPECT_EQ(log, (Log{"added2"}));
}

TEST(Event, AThrowingHandlerEndsTheRaiseAndReachesTheRaiser) {
    Log log;
    Listener after{&log, "after"};
    struct Thrower {
        void Hit(int) { throw std::runtime_error("boom"); }
    } thrower;
    Event<int> e;
    e.Subscribe(&thrower, &Thrower::Hit);
    e.Subscribe(&after, &Listener::Hit);
    EXPECT_THROW(e.Raise(1), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // The exception ends the raise but leaves both subscriptions in place.
    EXPECT_EQ(e.size(), 2u);
}

TEST(Event, SubscribeAndUnsubscribeAreSafeFromManyThreads) {
    Event<int> e;
    freeCalls = 0;
    e.Subscribe(Delegate<int>(&FreeHandler));
    std::atomic<bool> stop{false};
    std::atomic<int> raises{0};
    std::thread raiser([&] {
        while (!stop) {
            e.Raise(0);
            ++raises;
        }
    });
    std::vector<std::thread> workers;
    std::vector<Log> logs(4);
    std::vector<Listener> listeners;
    // All listeners are in place before a worker starts. Growing the vector later could move them
    // and leave the event with stale addresses.
    for (int t = 0; t < 4; ++t) listeners.push_back({&logs[t], "t"});
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // A raise already under way may still call a handler just removed, so the
                // listeners and logs have to live until the raiser is joined.
                e.Subscribe(&listeners[t], &Listener::Other);
                e.Unsubscribe(&listeners[t], &Listener::Other);
            }
        });
    }
    for (auto& w : workers) w.join();
    // Set only after the workers are done, so that raises can overlap their whole run.
    stop = true;
    raiser.join();
    EXPECT_EQ(e.size(), 1u) << "every thread's subscriptions balanced out; the first handler stayed";
    EXPECT_EQ(freeCalls, raises.load()) << "the handler that was never touched ran in every raise";
}

}  // namespace
}  // namespace ta
