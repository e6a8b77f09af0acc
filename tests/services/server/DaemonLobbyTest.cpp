// Lobbies through the real executable: the life of a hosted lobby, who may do
// what to it, capacity and expiry.

#include <gtest/gtest.h>

#include <thread>

#include "ApiClient.h"
#include "DaemonProcess.h"

namespace ta::services::test {
namespace {

std::string LobbyBody(const std::string& name, int maxPlayers, bool isPrivate = false) {
    return ToJson(LobbyCreateRequest{name, maxPlayers, isPrivate});
}

class DaemonLobbies : public ::testing::Test {
protected:
    // One host makes all the lobbies here.
    DaemonProcess daemon{{"--lobbies-per-player", "20"}};
    ApiClient api{"127.0.0.1", daemon.HttpPort()};
    SignInAnswer host = api.SignIn();
    SignInAnswer guest = api.SignIn();
    SignInAnswer other = api.SignIn();

    // The host player is always the creator, so the tests can use host for the calls that need the
    // host's rights.
    Lobby Create(const std::string& name, int maxPlayers, bool isPrivate = false) {
        const HttpAnswer answer =
            api.Call("POST", "/v1/lobbies", LobbyBody(name, maxPlayers, isPrivate), host.sessionToken);
        EXPECT_EQ(answer.status, 200) << answer.body;
        return FromJson<Lobby>(answer.body);
    }
    std::vector<std::string> ListedNames(const std::string& query = "/v1/lobbies") {
        // Asked as guest, so what is listed is what a player who did not create the lobby can see.
        const HttpAnswer answer = api.Call("GET", query, "", guest.sessionToken);
        EXPECT_EQ(answer.status, 200) << answer.body;
        std::vector<std::string> names;
        for (const auto& lobby : FromJson<LobbyList>(answer.body).results) names.push_back(lobby.name);
        return names;
    }
    // For calls without a body where only the status matters; a test that needs the error kind
    // uses api.Call itself.
    int Status(const std::string& method, const std::string& path, const SignInAnswer& who) {
        return api.Call(method, path, "", who.sessionToken).status;
    }
};

TEST_F(DaemonLobbies, HostedLobbyLifeFromCreateToDelete) {
    const Lobby lobby = Create("K7MPQ2", 3);
    EXPECT_EQ(lobby.name, "K7MPQ2");
    EXPECT_EQ(lobby.maxPlayers, 3);
    EXPECT_FALSE(lobby.isPrivate);
    EXPECT_EQ(lobby.hostId, host.playerId);
    // The count is asserted first, since indexing an empty list below would be undefined.
    ASSERT_EQ(lobby.players.size(), 1u);
    EXPECT_EQ(lobby.players[0].id, host.playerId);
    EXPECT_FALSE(lobby.created.empty());

    EXPECT_EQ(ListedNames(), std::vector<std::string>{"K7MPQ2"});
    const std::string path = "/v1/lobbies/" + lobby.id;
    EXPECT_EQ(Status("POST", path + "/heartbeat", host), 204);

    const HttpAnswer joined = api.Call("POST", path + "/join", "", guest.sessionToken);
    ASSERT_EQ(joined.status, 200) << joined.body;
    EXPECT_EQ(FromJson<Lobby>(joined.body).players.size(), 2u);
    // The third player is not a member, so this also shows that any signed-in player can read a
    // lobby by its id.
    const auto read = FromJson<Lobby>(api.Call("GET", path, "", other.sessionToken).body);
    ASSERT_EQ(read.players.size(), 2u);
    // Players are kept in joining order: the host at index 0, the guest at 1.
    EXPECT_EQ(read.players[1].id, guest.playerId);

    EXPECT_EQ(Status("DELETE", path + "/players/" + guest.playerId, guest), 204);
    EXPECT_EQ(FromJson<Lobby>(api.Call("GET", path, "", host.sessionToken).body).players.size(), 1u);

    EXPECT_EQ(Status("DELETE", path, host), 204);
    EXPECT_TRUE(ListedNames().empty()) << "a deleted lobby is gone from the very next query";
    EXPECT_EQ(Status("GET", path, host), 404);
    // Deleting twice is not quietly accepted: the second call finds no lobby.
    EXPECT_EQ(Status("DELETE", path, host), 404);
}

TEST_F(DaemonLobbies, OnlyTheHostBeatsOrDeletesAndOnlySelfOrHostRemoves) {
    const Lobby lobby = Create("AAAAAA", 4);
    const std::string path = "/v1/lobbies/" + lobby.id;
    api.Call("POST", path + "/join", "", guest.sessionToken);
    api.Call("POST", path + "/join", "", other.sessionToken);

    // All three players are members here, so these refusals come from the guest's role and not
    // from being outside the lobby. The guest may remove neither a fellow member nor the host.
    EXPECT_EQ(Status("POST", path + "/heartbeat", guest), 403);
    EXPECT_EQ(Status("DELETE", path, guest), 403);
    EXPECT_EQ(Status("DELETE", path + "/players/" + other.playerId, guest), 403);
    EXPECT_EQ(Status("DELETE", path + "/players/" + host.playerId, guest), 403);
    // Repeated through the client because Status throws the body away, and the error kind is in
    // the body.
    const HttpAnswer forbidden = api.Call("DELETE", path, "", guest.sessionToken);
    EXPECT_EQ(FromJson<ErrorAnswer>(forbidden.body).error, "forbidden");
    // Still three members, so the refused calls changed nothing.
    EXPECT_EQ(FromJson<Lobby>(api.Call("GET", path, "", host.sessionToken).body).players.size(), 3u);

    EXPECT_EQ(Status("DELETE", path + "/players/" + other.playerId, host), 204);
    // The player has already been removed, so the host has the right but there is no one left to
    // remove.
    EXPECT_EQ(Status("DELETE", path + "/players/" + other.playerId, host), 404);
    EXPECT_EQ(Status("POST", path + "/heartbeat", host), 204);
}

TEST_F(DaemonLobbies, AJoinPastCapacityIsAConflictAndFullLobbiesStayListed) {
    // The capacity counts the host: host and guest fill these two places, and the third player is
    // one too many.
    const Lobby lobby = Create("BBBBBB", 2);
    const std::string path = "/v1/lobbies/" + lobby.id;
    EXPECT_EQ(Status("POST", path + "/join", guest), 200);
    const HttpAnswer full = api.Call("POST", path + "/join", "", other.sessionToken);
    EXPECT_EQ(full.status, 409);
    EXPECT_EQ(FromJson<ErrorAnswer>(full.body).error, "conflict");
    EXPECT_EQ(Status("POST", path + "/join", guest), 200) << "a member joining again is no new player";
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"BBBBBB"});
}

TEST_F(DaemonLobbies, QueryListsPublicLobbiesNewestFirstUpToTheCount) {
    // The private lobby is made first and is therefore the oldest. The twelve public ones after it
    // are L0 to L11; newest first, ten of them run from L11 to L2, and L1 and L0 are cut off.
    Create("HIDDEN", 4, true);
    for (int i = 0; i < 12; ++i) Create("L" + std::to_string(i), 4);
    const auto names = ListedNames();
    ASSERT_EQ(names.size(), 10u) << "ten by default";
    EXPECT_EQ(names.front(), "L11");
    EXPECT_EQ(names.back(), "L2");
    EXPECT_EQ(ListedNames("/v1/lobbies?count=3"), (std::vector<std::string>{"L11", "L10", "L9"}));
    // This is the check that proves the private lobby is hidden: the shorter lists would have cut
    // it off anyway for its age. With room for 100, the answer is 12 and not 13.
    EXPECT_EQ(ListedNames("/v1/lobbies?count=100").size(), 12u);
}

TEST(DaemonLobbyExpiry, ALobbyWithoutHeartbeatIsUnlistedThenDeleted) {
    // No heartbeat is sent in this test. The lobby must first vanish from the listing, at 0.2, and
    // later be gone altogether, at 0.4.
    DaemonProcess daemon({"--lobby-expiry", "0.2", "--lobby-delete-after", "0.4"});
    ApiClient api("127.0.0.1", daemon.HttpPort());
    const std::string token = api.SignIn().sessionToken;
    const auto lobby = FromJson<Lobby>(api.Call("POST", "/v1/lobbies", LobbyBody("CCCCCC", 4), token).body);
    // Asks the daemon anew on each call; the lobby is the only one there, so a list that is not
    // empty means it is listed.
    const auto listed = [&] {
        return !FromJson<LobbyList>(api.Call("GET", "/v1/lobbies", "", token).body).results.empty();
    };
    EXPECT_TRUE(listed());
    // The daemon runs on the real clock: wait for the short expiry, bounded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (listed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Asked once more, because the loop also ends when time runs out with the lobby still listed.
    EXPECT_FALSE(listed());
    // Both waits share the one deadline, so together they take about five seconds at most before
    // the test fails.
    while (api.Call("GET", "/v1/lobbies/" + lobby.id, "", token).status == 200 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(api.Call("GET", "/v1/lobbies/" + lobby.id, "", token).status, 404);
}

}  // namespace
}  // namespace ta::services::test
