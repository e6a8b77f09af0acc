// Lobbies through the SDK against the real daemon: the host's, the other players', and refusals.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/services/client/SdkTestSupport.h"
#include "tests/services/server/DaemonProcess.h"

namespace ta::services::test {
namespace {

// The result points into the given list, or is nullptr if the id is not there. Where a list comes
// straight from Await, the result is only compared with nullptr, so it is not used after the list
// is gone.
const Lobby* Find(const LobbyList& list, const std::string& id) {
    const auto it =
        std::find_if(list.results.begin(), list.results.end(), [&](const Lobby& l) { return l.id == id; });
    return it == list.results.end() ? nullptr : &*it;
}

// Keeps the lobby's own order, so comparing with a literal list also checks that the host comes
// first and later players follow.
std::vector<std::string> Ids(const Lobby& lobby) {
    std::vector<std::string> out;
    for (const auto& p : lobby.players) out.push_back(p.id);
    return out;
}

class Lobbies : public ::testing::Test {
protected:
    // Derived fixtures pass extra daemon options here, since the daemon is started with the
    // fixture and cannot be given them by a test body.
    explicit Lobbies(std::vector<std::string> options = {}) : daemon(std::move(options)) {}
    TempDir dir;
    DaemonProcess daemon;
    // Declaration order matters: the address needs the daemon's port, and the three apps need both
    // the address and the directory. Destruction runs in reverse, so the apps go before the
    // daemon.
    std::string address = LocalAddress(daemon.HttpPort());
    SdkApp host{address, dir / "host.json", "host"};
    SdkApp one{address, dir / "one.json", "one"};
    SdkApp two{address, dir / "two.json", "two"};

    void SetUp() override {
        // Each app has its own file and signs in as its own player, so the tests can use PlayerId
        // from their first line.
        for (SdkApp* g : {&host, &one, &two}) g->SignIn();
    }
};

TEST_F(Lobbies, HostedLobbyIsListedJoinedLeftAndDeleted) {
    const Lobby created = host.Await(host.lobby.CreateLobby("K7MPQ2", 2));
    EXPECT_EQ(created.name, "K7MPQ2");
    EXPECT_EQ(created.maxPlayers, 2);
    EXPECT_EQ(created.hostId, host.auth.PlayerId());
    EXPECT_EQ(Ids(created), std::vector<std::string>{host.auth.PlayerId()});

    const LobbyList lobbies = one.Await(one.lobby.QueryLobbies());
    const Lobby* listed = Find(lobbies, created.id);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->players.size(), 1u);

    const Lobby joined = one.Await(one.lobby.JoinLobbyById(created.id));
    EXPECT_EQ(Ids(joined), (std::vector<std::string>{host.auth.PlayerId(), one.auth.PlayerId()}));
    host.Await(host.lobby.SendHeartbeatPing(created.id));
    const Lobby full = two.Await(two.lobby.GetLobby(created.id));
    EXPECT_EQ(full.players.size(), 2u);
    // The host and one fill both places here, while two reads the lobby without being in it.
    ASSERT_NE(Find(two.Await(two.lobby.QueryLobbies()), created.id), nullptr)
        << "full lobbies are listed too";

    one.Await(one.lobby.RemovePlayer(created.id, one.auth.PlayerId()));
    EXPECT_EQ(Ids(host.Await(host.lobby.GetLobby(created.id))),
              std::vector<std::string>{host.auth.PlayerId()});
    // Works only because one has just left: the capacity is 2 and the host holds the other place.
    two.Await(two.lobby.JoinLobbyById(created.id));
    host.Await(host.lobby.RemovePlayer(created.id, two.auth.PlayerId()));
    EXPECT_EQ(host.Await(host.lobby.GetLobby(created.id)).players.size(), 1u) << "the host may remove anyone";

    host.Await(host.lobby.DeleteLobby(created.id));
    EXPECT_EQ(Find(one.Await(one.lobby.QueryLobbies()), created.id), nullptr);
    const auto gone = one.Refusal<LobbyServiceException>(one.lobby.GetLobby(created.id));
    EXPECT_EQ(gone.status(), 404);
    EXPECT_EQ(std::string(gone.what()), "no such lobby");
}

TEST_F(Lobbies, RefusalsAreLobbyServiceExceptionsWithTheServicesMessage) {
    const Lobby lobby = host.Await(host.lobby.CreateLobby("A2B3C4", 2));
    one.Await(one.lobby.JoinLobbyById(lobby.id));
    // The lobby holds the host and one, so it is full and two is an outsider; the rows rely on
    // those roles. The last row expects status 0, which is no HTTP status, with a message about
    // the empty id.
    ExpectRefusals<LobbyServiceException>({
        {"join past capacity",
         [&] { return two.Refusal<LobbyServiceException>(two.lobby.JoinLobbyById(lobby.id)); }, 409,
         "the lobby is full"},
        {"heartbeat by a member",
         [&] { return one.Refusal<LobbyServiceException>(one.lobby.SendHeartbeatPing(lobby.id)); }, 403,
         "only the lobby's host may send its heartbeat"},
        {"delete by a member",
         [&] { return one.Refusal<LobbyServiceException>(one.lobby.DeleteLobby(lobby.id)); }, 403,
         "only the lobby's host may delete it"},
        {"removing another",
         [&] {
             return two.Refusal<LobbyServiceException>(two.lobby.RemovePlayer(lobby.id, one.auth.PlayerId()));
         },
         403, "only the player itself or the lobby's host may remove a player"},
        {"no capacity", [&] { return host.Refusal<LobbyServiceException>(host.lobby.CreateLobby("X", 0)); },
         400, "maxPlayers must be from 1 to 100, not 0"},
        {"too many results",
         [&] { return host.Refusal<LobbyServiceException>(host.lobby.QueryLobbies({.count = 101})); }, 400,
         "count must be a whole number from 1 to 100"},
        {"empty id", [&] { return host.Refusal<LobbyServiceException>(host.lobby.GetLobby("")); }, 0,
         "the lobby id is empty"},
    });
}

TEST_F(Lobbies, AnIdCannotReachAnotherEndpoint) {
    // Unescaped, the dot segments would turn this into GET /v1/players/me.
    const auto e = host.Refusal<LobbyServiceException>(host.lobby.GetLobby("../players/me"));
    // The host is signed in, so a request that did reach its own player record would not be
    // answered with a 404.
    EXPECT_EQ(e.status(), 404) << e.what();
}

class ManyLobbies : public Lobbies {
protected:
    // The test creates three public lobbies and a private one, all by the same host, so it needs
    // exactly four.
    ManyLobbies() : Lobbies({"--lobbies-per-player", "4"}) {}
};

TEST_F(ManyLobbies, QueryHonoursTheCountAndLeavesPrivateLobbiesOut) {
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(host.Await(host.lobby.CreateLobby("L" + std::to_string(i), 4)).id);
    // Created last, so if private lobbies were listed this one would come first in the query for
    // two below.
    const Lobby hidden = host.Await(host.lobby.CreateLobby("HIDDEN", 4, {.isPrivate = true}));
    EXPECT_TRUE(hidden.isPrivate);

    // Hides the fixture's app of the same name for the rest of this test.
    const LobbyList two = one.Await(one.lobby.QueryLobbies({.count = 2}));
    ASSERT_EQ(two.results.size(), 2u);
    EXPECT_EQ(two.results[0].id, ids[2]) << "newest first";
    EXPECT_EQ(two.results[1].id, ids[1]);
    const LobbyList all = one.Await(one.lobby.QueryLobbies());
    EXPECT_EQ(all.results.size(), 3u);
    EXPECT_EQ(Find(all, hidden.id), nullptr);
    EXPECT_EQ(one.Await(one.lobby.GetLobby(hidden.id)).name, "HIDDEN") << "readable by its id";
}

class ShortLivedLobbies : public Lobbies {
protected:
    // The two limits are far apart so that the lobby drops out of the list quickly but is not
    // deleted before the late heartbeat.
    ShortLivedLobbies() : Lobbies({"--lobby-expiry", "0.3", "--lobby-delete-after", "30"}) {}
};

TEST_F(ShortLivedLobbies, MissedHeartbeatsUnlistAndAHeartbeatListsAgain) {
    const Lobby lobby = host.Await(host.lobby.CreateLobby("BEATS1", 4));
    // Sends a new query on each call, so it gives the daemon's present answer as another player
    // sees it.
    const auto listed = [&] { return Find(one.Await(one.lobby.QueryLobbies()), lobby.id) != nullptr; };
    EXPECT_TRUE(listed());
    // Asked a few times a second, well within the rate limit.
    auto nextAsk = std::chrono::steady_clock::now();
    EXPECT_TRUE(StepUntil(*one.app, [&] {
        // StepUntil calls this again and again; until the next slot is due it returns false
        // without a query. Slots are 100 ms apart, so about ten queries a second are made.
        if (std::chrono::steady_clock::now() < nextAsk) return false;
        nextAsk += std::chrono::milliseconds(100);
        return !listed();
    })) << "expired after missing its heartbeats";
    // The lobby is already unlisted at this point, and a single heartbeat from its host is enough
    // to bring it back.
    host.Await(host.lobby.SendHeartbeatPing(lobby.id));
    EXPECT_TRUE(listed());
}

}  // namespace
}  // namespace ta::services::test
