/*
 * Drives a LobbyStore through creation, joining, listing, heartbeats and removal, and checks the
 * status or the listing that comes back. Time is an argument of the calls, so the tests step
 * through expiry without sleeping. Two ages matter, both counted from the last heartbeat: at 30
 * seconds a lobby leaves the listing, at 60 it is gone. Each test gets a new store from the
 * fixture, and the records it holds are copies, so later state has to be read again with Get or
 * Join.
 */
#include "services/server/LobbyStore.h"

#include <gtest/gtest.h>

namespace ta::services {
namespace {

using std::chrono::seconds;

// A fixed instant rather than the clock, so the ages in the tests are exact on every run.
const TimePoint t0 = TimePoint{} + std::chrono::hours(1000);

class Lobbies : public ::testing::Test {
protected:
    LobbyStore store{LobbySettings{.expiry = seconds(30), .deleteAfter = seconds(60)}};

    // Reduces a query to names in the store's order, so that a comparison checks the order as
    // well. The query can also remove lobbies that are past deletion, so calling this may change
    // the store.
    std::vector<std::string> Listed(TimePoint now, std::size_t count = 10) {
        std::vector<std::string> names;
        for (const auto& lobby : store.Query(count, now)) names.push_back(lobby.name);
        return names;
    }
};

// Probes both sides of each limit. The heartbeat at 40 restarts both ages: the lobby is listed at
// 69, 29 seconds later, and is gone at 100, exactly 60 seconds later.
TEST_F(Lobbies, ExpireWithoutHeartbeatsAndAreDeletedLater) {
    const LobbyRecord lobby = *store.Create("host", "A", 4, false, t0);
    LobbyRecord read;
    EXPECT_EQ(Listed(t0 + seconds(29)), std::vector<std::string>{"A"});
    EXPECT_TRUE(Listed(t0 + seconds(30)).empty());
    EXPECT_EQ(store.Get(lobby.id, t0 + seconds(59), read), LobbyStatus::Ok) << "unlisted, not yet gone";

    // A late heartbeat brings it back.
    EXPECT_EQ(store.Heartbeat(lobby.id, "host", t0 + seconds(40)), LobbyStatus::Ok);
    EXPECT_EQ(Listed(t0 + seconds(69)), std::vector<std::string>{"A"});
    EXPECT_EQ(store.Get(lobby.id, t0 + seconds(69), read), LobbyStatus::Ok);
    EXPECT_EQ(read.lastHeartbeat, t0 + seconds(40));

    EXPECT_EQ(store.Get(lobby.id, t0 + seconds(100), read), LobbyStatus::NotFound);
    EXPECT_EQ(store.Heartbeat(lobby.id, "host", t0 + seconds(100)), LobbyStatus::NotFound);
    EXPECT_EQ(store.Size(), 0u);
}

TEST_F(Lobbies, SweepRemovesLobbiesNobodyAsksFor) {
    // Five different hosts, because a single host could not hold five live lobbies.
    for (int i = 0; i < 5; ++i) store.Create("host" + std::to_string(i), "L", 4, false, t0);
    // The result is ignored: the query is made for its side effect, at 61 seconds and so past the
    // limit of 60. Size takes no time and could not age anything by itself.
    store.Query(10, t0 + seconds(61));
    EXPECT_EQ(store.Size(), 0u);
}

TEST_F(Lobbies, QueryShowsPublicOnesNewestFirstFullOnesToo) {
    store.Create("h1", "old", 1, false, t0);  // full from the start: its host fills it
    store.Create("h2", "secret", 4, true, t0 + seconds(1));
    store.Create("h3", "new", 4, false, t0 + seconds(2));
    EXPECT_EQ(Listed(t0 + seconds(3)), (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(Listed(t0 + seconds(3), 1), std::vector<std::string>{"new"});
}

TEST_F(Lobbies, JoinRespectsCapacityAndIsIdempotent) {
    const LobbyRecord lobby = *store.Create("host", "A", 2, false, t0);
    LobbyRecord read;
    EXPECT_EQ(store.Join(lobby.id, "p1", t0, read), LobbyStatus::Ok);
    EXPECT_EQ(read.players, (std::vector<std::string>{"host", "p1"}));
    EXPECT_EQ(store.Join(lobby.id, "p2", t0, read), LobbyStatus::Full);
    // The lobby is still full here, so membership has to be looked at before capacity for a
    // repeated join to succeed.
    EXPECT_EQ(store.Join(lobby.id, "p1", t0, read), LobbyStatus::Ok);
    EXPECT_EQ(read.players.size(), 2u);
    EXPECT_EQ(store.Join("nope", "p1", t0, read), LobbyStatus::NotFound);
}

// The second argument of RemovePlayer is the caller and the third the player to remove. A repeated
// removal reports NotMember, which tells it apart from a lobby that no longer exists.
TEST_F(Lobbies, OnlyTheHostOrThePlayerItselfMayRemove) {
    const LobbyRecord lobby = *store.Create("host", "A", 4, false, t0);
    LobbyRecord read;
    store.Join(lobby.id, "p1", t0, read);
    store.Join(lobby.id, "p2", t0, read);
    EXPECT_EQ(store.RemovePlayer(lobby.id, "p1", "p2", t0), LobbyStatus::Forbidden);
    EXPECT_EQ(store.RemovePlayer(lobby.id, "p1", "p1", t0), LobbyStatus::Ok);
    EXPECT_EQ(store.RemovePlayer(lobby.id, "p1", "p1", t0), LobbyStatus::NotMember);
    EXPECT_EQ(store.RemovePlayer(lobby.id, "host", "p2", t0), LobbyStatus::Ok);
    store.Get(lobby.id, t0, read);
    EXPECT_EQ(read.players, std::vector<std::string>{"host"});
}

TEST_F(Lobbies, TheHostLeavingEndsTheLobby) {
    const LobbyRecord lobby = *store.Create("host", "A", 4, false, t0);
    LobbyRecord read;
    store.Join(lobby.id, "p1", t0, read);
    EXPECT_EQ(store.RemovePlayer(lobby.id, "host", "host", t0), LobbyStatus::Ok);
    EXPECT_EQ(store.Get(lobby.id, t0, read), LobbyStatus::NotFound);
    EXPECT_TRUE(Listed(t0).empty());
}

TEST_F(Lobbies, OnlyTheHostBeatsAndDeletes) {
    const LobbyRecord lobby = *store.Create("host", "A", 4, false, t0);
    EXPECT_EQ(store.Heartbeat(lobby.id, "p1", t0), LobbyStatus::Forbidden);
    EXPECT_EQ(store.Delete(lobby.id, "p1", t0), LobbyStatus::Forbidden);
    EXPECT_EQ(store.Delete(lobby.id, "host", t0), LobbyStatus::Ok);
    EXPECT_EQ(store.Delete(lobby.id, "host", t0), LobbyStatus::NotFound);
    EXPECT_TRUE(Listed(t0).empty());
}

TEST_F(Lobbies, AHostHasAtMostTwoLiveLobbies) {
    const LobbyRecord first = *store.Create("host", "A", 4, false, t0);
    const LobbyRecord second = *store.Create("host", "B", 4, true, t0);
    EXPECT_FALSE(store.Create("host", "C", 4, false, t0)) << "a third while two live";
    EXPECT_TRUE(store.Create("other", "D", 4, false, t0)) << "the cap is per host";
    // A deleted one frees its place, and so does one that is gone without a heartbeat.
    EXPECT_EQ(store.Delete(first.id, "host", t0), LobbyStatus::Ok);
    EXPECT_TRUE(store.Create("host", "E", 4, false, t0 + seconds(1)));
    EXPECT_FALSE(store.Create("host", "F", 4, false, t0 + seconds(1)));
    EXPECT_EQ(store.Heartbeat(second.id, "host", t0 + seconds(30)), LobbyStatus::Ok);
    // E was last alive at 1 and is 60 seconds old at 61, so its place is free. B had its heartbeat
    // at 30 and is 31 seconds old: past the 30 of the listing, yet it still counts towards the cap
    // until it reaches 60. With G added the host has two again and H is refused.
    EXPECT_TRUE(store.Create("host", "G", 4, false, t0 + seconds(61))) << "E is gone, B still lives";
    EXPECT_FALSE(store.Create("host", "H", 4, false, t0 + seconds(61)));
}

}  // namespace
}  // namespace ta::services
