// The daemon embedded in a process, as the game starts it, on a clock the test
// steps: expiry and rate limits without waiting.

#include <gtest/gtest.h>

#include <mutex>

#include "ApiClient.h"
#include "RelayPeer.h"
#include "services/server/Server.h"

namespace ta::services::test {
namespace {

using std::chrono::seconds;

// Each test gets its own running server, in-memory database and hand-stepped clock, so no state
// passes between tests. The members are built in this order and destroyed in reverse: the sink
// given to the server captures the mutex and the log, so both must be declared before it and
// outlive it.
class EmbeddedServer : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::mutex logMutex;
    std::string log;
    // The sink may be called from the server's own threads, so it appends under logMutex, and a
    // test that reads the log must hold the same mutex.
    Server server{Config(), clock, [this](LogLevel level, std::string_view text) {
                      std::lock_guard lock(logMutex);
                      log += std::string(LevelName(level)) + " " + std::string(text) + "\n";
                  }};

    static ServerConfig Config() {
        ServerConfig config;
        // Port 0 lets the system pick a free port, so tests can run side by side. The real number
        // is known only after Start, through HttpPort and RelayPort.
        config.httpPort = 0;
        config.relayPort = 0;
        config.dbPath = ":memory:";
        config.rateLimit = {.perSecond = 1, .burst = 3};
        return config;
    }

    void SetUp() override { server.Start(); }
};

TEST_F(EmbeddedServer, BindsFreePortsOnLoopbackAndStopsCleanly) {
    ASSERT_TRUE(server.IsRunning());
    EXPECT_NE(server.HttpPort(), 0);
    EXPECT_NE(server.RelayPort(), 0);
    EXPECT_EQ(server.RelayAddress(), "127.0.0.1");
    // Copied before Stop, because the port is needed afterwards to show that nothing answers
    // there.
    const std::uint16_t port = server.HttpPort();
    EXPECT_EQ(ApiClient("127.0.0.1", port).Call("GET", "/generate_204").status, 204);

    ServerConfig clash = Config();
    clash.httpPort = server.HttpPort();
    // The first server still holds this port, so Start must throw and leave the second one not
    // running.
    Server second(clash, clock, [](LogLevel, std::string_view) {});
    EXPECT_THROW(second.Start(), ServerError);
    EXPECT_FALSE(second.IsRunning());

    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    EXPECT_EQ(ApiClient("127.0.0.1", port).Call("GET", "/generate_204").status, 0)
        << "nothing listens any more";
    // A second Stop on a stopped server must do nothing.
    server.Stop();
}

TEST_F(EmbeddedServer, LobbiesExpireOnTheServersClock) {
    ApiClient api("127.0.0.1", server.HttpPort());
    const std::string token = api.SignIn().sessionToken;
    const auto lobby = FromJson<Lobby>(
        api.Call("POST", "/v1/lobbies", ToJson(LobbyCreateRequest{"A", 2, false}), token).body);
    const auto listed = [&] {
        return FromJson<LobbyList>(api.Call("GET", "/v1/lobbies", "", token).body).results.size();
    };
    // Listed at 29 s, gone from the list at 31 s, yet still there for the heartbeat, which lists
    // it again. The last step lands 61 s after that heartbeat, when the lobby itself is deleted.
    // No more than three calls with the token fall between two steps, within the burst of 3.
    clock->Advance(seconds(29));
    EXPECT_EQ(listed(), 1u);
    clock->Advance(seconds(2));
    EXPECT_EQ(listed(), 0u);
    EXPECT_EQ(api.Call("POST", "/v1/lobbies/" + lobby.id + "/heartbeat", "", token).status, 204);
    EXPECT_EQ(listed(), 1u);
    clock->Advance(seconds(61));
    EXPECT_EQ(api.Call("GET", "/v1/lobbies/" + lobby.id, "", token).status, 404);
}

TEST_F(EmbeddedServer, AnUnboundAllocationIsFreedAfterTenSeconds) {
    ApiClient api("127.0.0.1", server.HttpPort());
    const std::string token = api.SignIn().sessionToken;
    const auto allocation = FromJson<Allocation>(
        api.Call("POST", "/v1/relay/allocations", ToJson(AllocationRequest{1, std::nullopt}), token).body);
    const std::string code =
        FromJson<JoinCodeAnswer>(
            api.Call("POST", "/v1/relay/allocations/" + allocation.allocationId + "/joincode", "", token)
                .body)
            .joinCode;
    // The clock stops exactly on the limit: at 10 s the allocation is already gone, not one tick
    // later. Both ways in must fail, the join code over HTTP and a bind with the original grant
    // over the relay.
    clock->Advance(seconds(10));
    EXPECT_EQ(api.Call("POST", "/v1/relay/join", ToJson(JoinRequest{code}), token).status, 404);
    RelayPeer late(server.RelayPort());
    EXPECT_FALSE(late.Bind(allocation));
}

TEST_F(EmbeddedServer, ARateLimitedPlayerMayGoOnAfterTheRetryDelay) {
    ApiClient api("127.0.0.1", server.HttpPort());
    const std::string token = api.SignIn().sessionToken;
    // The clock stands still, so no token comes back: three calls use up the burst and the fourth
    // is refused. Signing in has not cost this player a token.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(api.Call("GET", "/v1/players/me", "", token).status, 200);
    const HttpAnswer refused = api.Call("GET", "/v1/players/me", "", token);
    EXPECT_EQ(refused.status, 429);
    // One missing token at 1 per second gives a delay of 1 s, and stepping the clock by just that
    // much must be enough.
    EXPECT_EQ(refused.retryAfter, "1");
    clock->Advance(seconds(1));
    EXPECT_EQ(api.Call("GET", "/v1/players/me", "", token).status, 200);
    // The server is still running here and may be logging, hence the lock.
    std::lock_guard lock(logMutex);
    EXPECT_NE(log.find("signed in anonymously"), std::string::npos) << "the log goes to the given sink";
}

}  // namespace
}  // namespace ta::services::test
