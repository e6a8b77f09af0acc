// A player who loses the connection in a match is taken back to the menu 5 s later, and leaves the match
// as a quit does: networking shut down, a hosted lobby deleted with its heartbeat. Against the real
// daemon (in this process, on free ports); the lost connection is the probe's alone, so what the leave
// sends still arrives.
#include <chrono>
#include <thread>

#include "game/Shell/InternetChecker.h"
#include "tests/game/runtime/DaemonMatch.h"

namespace {

using menu_test::Daemon;
using menu_test::Player;
using runtime_test::MenuOf;
using ta::LogLevel;

class ConnectionLoss : public ::testing::Test {
protected:
    Daemon daemon;
    Player host{daemon.address(), "host"};
    Player client{daemon.address(), "client"};
    ta::test::RawSocket closed{false};  // nothing listens there

    // A public match of the host's with the client in it.
    void SetUp() override {
        ASSERT_TRUE(host.Ready());
        ASSERT_TRUE(client.Ready());
        ASSERT_TRUE(runtime_test::HostPublicMatch(host, 3));
        const std::string code = host.rm()->joinCode;
        client.Within([&] { client.rm()->JoinRelay(code); });
        ASSERT_TRUE(menu_test::PollAll({&host, &client}, [&] {
            return MenuOf(client) != nullptr && client.nm().IsConnectedClient() &&
                   host.nm().ConnectedClientsIds().size() == 2;
        }));
    }

    void LoseTheConnection(Player& p) {
        p.Within([&] { InternetChecker::Instance()->probeEndpoint = closed.Url(); });
    }
    // Both games in frames of 0.1 s of game time, with real time for the daemon's and the relay's
    // answers, until done() holds; false after `seconds` of game time. Only for what the games' own
    // clocks decide (the watchdog's delay before it leaves): 60 such frames pass in a few
    // milliseconds, far too few for an answer on a loaded machine.
    bool Advance(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            if (done()) return true;
            host.app->Step(0.1);
            client.app->Step(0.1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }
    // The same frames until the player's watchdog has found the connection lost, for up to 10 s of
    // real time: its pause is game time, but the probe under way when the endpoint changed and the
    // failing one both take however long the machine makes them.
    bool UntilLost(Player& p) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (p.Count(LogLevel::Info, "Internet lost!") == 0) {
            if (std::chrono::steady_clock::now() > until) return false;
            host.app->Step(0.1);
            client.app->Step(0.1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return p.Count(LogLevel::Info, "Internet lost!") == 1;
    }
    // What waits on the relay alone, on the real clock.
    bool Relayed(const std::function<bool()>& done) { return menu_test::PollAll({&host, &client}, done); }
    bool Heartbeating() {
        return host.Within([&] { return host.rm()->IsInvoking("Heartbeat"); });
    }
};

TEST_F(ConnectionLoss, TheHostLeavesItsMatchFiveSecondsLaterAndDeletesItsLobby) {
    ASSERT_TRUE(Heartbeating());
    LoseTheConnection(host);
    ASSERT_TRUE(UntilLost(host));
    const double lost = host.app->time.time;
    ASSERT_TRUE(Advance([&] { return (*host).activeSceneName() == "Menu"; }, 6));
    EXPECT_NEAR(host.app->time.time - lost, 5, 0.25);
    EXPECT_FALSE(host.nm().IsListening()) << "no longer hosting";
    ASSERT_TRUE(host.Poll([&] { return daemon.Count(" deleted by ") == 1; }));
    ASSERT_TRUE(host.Poll([&] { return !Heartbeating(); }));

    // Its client sees the host go and leaves too.
    ASSERT_TRUE(Relayed([&] { return (*client).activeSceneName() == "Menu"; }));
    EXPECT_FALSE(client.nm().IsListening());
    EXPECT_EQ(host.Count(LogLevel::Error, "Unhandled"), 0);
    EXPECT_EQ(client.Count(LogLevel::Error, "Unhandled"), 0);
}

// The services out of reach too: the deletion fails (an unhandled error in the log), and the heartbeat
// stops all the same, or it would keep the lobby of a match nobody hosts listed once they are back.
TEST_F(ConnectionLoss, AHostWhoseLobbyCannotBeDeletedStopsItsHeartbeatAllTheSame) {
    LoseTheConnection(host);
    ASSERT_TRUE(UntilLost(host));
    daemon.Stop();
    ASSERT_TRUE(Advance([&] { return (*host).activeSceneName() == "Menu"; }, 6));
    EXPECT_FALSE(host.nm().IsListening());
    ASSERT_TRUE(host.Poll([&] { return host.Count(LogLevel::Error, "Unhandled") == 1; }));
    EXPECT_FALSE(Heartbeating());
}

TEST_F(ConnectionLoss, AClientLeavesAloneAndTheMatchGoesOn) {
    LoseTheConnection(client);
    ASSERT_TRUE(UntilLost(client));
    ASSERT_TRUE(Advance([&] { return (*client).activeSceneName() == "Menu"; }, 6));
    EXPECT_FALSE(client.nm().IsListening()) << "no longer connected to the host";
    ASSERT_TRUE(Relayed([&] { return host.nm().ConnectedClientsIds().size() == 1; }));
    EXPECT_EQ((*host).activeSceneName(), "Game");
    EXPECT_TRUE(host.nm().IsListening());
    EXPECT_TRUE(Heartbeating());
    EXPECT_EQ(daemon.Count(" deleted by "), 0);
    EXPECT_EQ(client.Count(LogLevel::Error, "Unhandled"), 0);
}

}  // namespace
