/*
 * Checks that PlayerStore keeps anonymous players, their names and their session tokens, both in a
 * database file that is closed and reopened and in memory. A session comes from CreateAnonymous,
 * and its token is then the key that leads back to the player. The file tests share a fixture that
 * gives each its own directory, while the last test limits the cache to show that forgetting an
 * entry does not sign a player out.
 */
#include "services/server/PlayerStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace ta::services {
namespace {

const TimePoint t0 = TimePoint{} + std::chrono::hours(1000);

class PlayerFile : public ::testing::Test {
protected:
    // Process id and test name keep tests that run at the same time out of each other's files.
    // This member has to stay above path, which is built from it.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("ta-players-" + std::to_string(getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path = (dir / "players.db").string();

    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Joins the bytes of every file in the directory, not just players.db, so that side files the
    // database may leave there are searched as well.
    std::string FileBytes() {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            all += s.str();
        }
        return all;
    }
};

TEST_F(PlayerFile, SessionsAndNamesSurviveReopening) {
    NewSession session;
    std::string stored;
    {
        PlayerStore store(path);
        session = store.CreateAnonymous(t0);
        stored = store.SetName(session.player.id, "Bob');DROP/**/TABLE/**/players;--");
    }
    PlayerStore store(path);
    const auto player = store.FindBySessionToken(session.token);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->id, session.player.id);
    EXPECT_EQ(player->name, stored);
    EXPECT_EQ(stored.rfind("Bob');DROP/**/TABLE/**/players;--#", 0), 0u);
    EXPECT_FALSE(store.FindBySessionToken(session.token + "x"));
    EXPECT_FALSE(store.FindBySessionToken(""));
}

TEST_F(PlayerFile, KeepsTheTokenOnlyAsAHash) {
    NewSession session;
    {
        PlayerStore store(path);
        session = store.CreateAnonymous(t0);
    }
    const std::string bytes = FileBytes();
    // Finding the id proves that the bytes searched really hold this player. Without it, the
    // token's absence would also pass on an empty file.
    EXPECT_NE(bytes.find(session.player.id), std::string::npos);
    EXPECT_EQ(bytes.find(session.token), std::string::npos);
}

TEST(PlayerStore, EachSignInIsANewPlayerWithADefaultName) {
    PlayerStore store(":memory:");
    const NewSession a = store.CreateAnonymous(t0);
    const NewSession b = store.CreateAnonymous(t0);
    EXPECT_NE(a.player.id, b.player.id);
    EXPECT_NE(a.token, b.token);
    EXPECT_EQ(a.player.id.size(), kPlayerIdLength);
    EXPECT_EQ(a.player.name.rfind("Player#", 0), 0u);
    EXPECT_EQ(store.Find(a.player.id)->name, a.player.name);
    EXPECT_EQ(store.FindBySessionToken(b.token)->id, b.player.id);
    EXPECT_FALSE(store.Find("nobody"));
}

TEST(PlayerStore, CachesStayBoundedAndForgottenPlayersAreReadBack) {
    PlayerStore store(":memory:", 3);
    std::vector<NewSession> sessions;
    for (int i = 0; i < 20; ++i) sessions.push_back(store.CreateAnonymous(t0));
    // Twenty players against at most six entries leaves at least fourteen without one, so the loop
    // below must read players back from the database.
    EXPECT_LE(store.CachedEntries(), 6u);
    store.SetName(sessions[0].player.id, "First");
    for (const NewSession& s : sessions) {
        const auto player = store.FindBySessionToken(s.token);
        ASSERT_TRUE(player) << "a player the cache forgot is still signed in";
        EXPECT_EQ(player->id, s.player.id);
    }
    // The new name was given before all the lookups that crowd the cache, so it has to come back
    // from storage if its entry was dropped.
    EXPECT_EQ(store.Find(sessions[0].player.id)->name.rfind("First#", 0), 0u);
    EXPECT_LE(store.CachedEntries(), 6u);
}

}  // namespace
}  // namespace ta::services
