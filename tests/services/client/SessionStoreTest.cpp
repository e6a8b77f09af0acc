/*
 * Tests SessionStore against real files: opening claims a path, and Save, Load and Clear then work
 * on it. Open returns a problem, so an empty result means success, whereas Load returns the
 * session and reports trouble through its string argument.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "services/client/SessionStore.h"

namespace ta::services {
namespace {

// The folder's name holds the process id and the test's name, so tests running in parallel do not
// share files. SetUp only removes leftovers and does not create the folder; that is left to Open.
struct SessionStoreTest : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("ta-session-" + std::to_string(getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path file = dir / "session.json";
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(SessionStoreTest, KeepsASessionOwnerOnlyAndForgetsItOnClear) {
    SessionStore store;
    ASSERT_FALSE(store.Open(file));
    std::string problem;
    EXPECT_FALSE(store.Load(problem));
    EXPECT_TRUE(problem.empty()) << "no file yet is no problem";

    ASSERT_TRUE(store.Save({"player", "secret"}, problem)) << problem;
    // The mask keeps the nine permission bits for owner, group and others, which must come to
    // exactly 0600 since the file holds a token.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto loaded = store.Load(problem);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->playerId, "player");
    EXPECT_EQ(loaded->sessionToken, "secret");

    store.Clear();
    EXPECT_FALSE(store.Load(problem));
    EXPECT_TRUE(problem.empty());
}

TEST_F(SessionStoreTest, EachRunningGameTakesTheFirstFreeSlot) {
    // On the heap so that the test can end this store, and with it its claim on the slot, while
    // the others stay open.
    auto a = std::make_unique<SessionStore>();
    SessionStore b, c;
    ASSERT_FALSE(a->Open(file));
    ASSERT_FALSE(b.Open(file));
    ASSERT_FALSE(c.Open(file));
    EXPECT_EQ(a->path(), file);
    EXPECT_EQ(b.path(), dir / "session-2.json");
    EXPECT_EQ(c.path(), dir / "session-3.json");
    // Slots 2 and 3 are still taken, so the next store must get the first slot back and not a
    // fourth.
    a.reset();
    SessionStore d;
    ASSERT_FALSE(d.Open(file));
    EXPECT_EQ(d.path(), file) << "a slot is free again once its game is gone";
}

TEST_F(SessionStoreTest, FilesThatHoldNoSessionAreReportedNotTaken) {
    const char* contents[] = {
        "not json",
        "[]",
        "{}",
        R"({"playerId": 5, "sessionToken": "t"})",
        R"({"playerId": "p", "sessionToken": ""})",
    };
    SessionStore store;
    ASSERT_FALSE(store.Open(file));
    for (const char* text : contents) {
        // The temporary stream replaces the old contents and closes at the end of the statement,
        // so the text is on disk before Load reads it.
        std::ofstream(file) << text;
        // A new string for each round, so that a message from the previous file cannot satisfy the
        // check.
        std::string problem;
        EXPECT_FALSE(store.Load(problem)) << text;
        EXPECT_NE(problem.find("does not hold a session"), std::string::npos) << text;
    }
}

TEST_F(SessionStoreTest, AFolderThatCannotBeMadeIsReported) {
    std::filesystem::create_directories(dir);
    // An ordinary file stands where a folder is needed, which makes creation fail whatever rights
    // the user running the test has.
    std::ofstream(dir / "plain") << "a file, not a folder";
    SessionStore store;
    const auto problem = store.Open(dir / "plain" / "session.json");
    ASSERT_TRUE(problem);
    EXPECT_FALSE(store.isOpen());
    std::string why;
    // After a failed Open there is no file to write to, so Save must report failure as well.
    EXPECT_FALSE(store.Save({"p", "t"}, why));
}

}  // namespace
}  // namespace ta::services
