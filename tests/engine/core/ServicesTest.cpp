/*
 * Shows that the App creates a service on first Get, hands out the same instance afterwards and
 * destroys services newest first, so one may use another it was built on until its own end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/App.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

struct Journal {
    std::vector<std::string> gone;
};

// A service that leans on one made before it, as the UI leans on the event pump.
struct First {
    Journal* journal = nullptr;
    ~First() { journal->gone.push_back("first"); }
};
struct Second {
    // Asking for First here completes it before Second, so the creation order is third, first,
    // second.
    explicit Second(App& app) : first(app.Get<First>()) {}
    ~Second() { journal->gone.push_back("second"); }
    First& first;
    Journal* journal = nullptr;
};
struct Third {
    Journal* journal = nullptr;
    ~Third() { journal->gone.push_back("third"); }
};

TEST(Services, AreDestroyedInReverseOrderOfCreation) {
    // Declared outside the block because the destructors write to it while the app goes down.
    Journal journal;
    {
        auto app = test::MakeApp();
        app->Get<Third>().journal = &journal;
        auto& second = app->Get<Second>();
        second.journal = &journal;
        second.first.journal = &journal;
        EXPECT_EQ(&app->Get<First>(), &second.first);
    }
    EXPECT_EQ(journal.gone, (std::vector<std::string>{"second", "first", "third"}));
}

}  // namespace
}  // namespace ta
