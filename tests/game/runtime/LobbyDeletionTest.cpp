// The host's quit against the real daemon (in this process, on free ports): the clients leave through
// the relay first, then the host deletes its lobby, shuts down and goes back to the menu scene.
#include "engine/ui/Text.h"
#include "tests/game/runtime/DaemonMatch.h"

namespace {

using menu_test::Daemon;
using menu_test::Player;
using runtime_test::MenuOf;
using ta::LogLevel;

// Steps only these games, real time passing for the relay's answers, until done() holds.
bool StepOnly(std::initializer_list<Player*> players, const std::function<bool()>& done, double seconds = 10) {
    return menu_test::PollAll(players, done, seconds);
}

TEST(HostQuitOnTheDaemon, ClientsLeaveThenTheHostDeletesItsLobbyAndLeaves) {
    Daemon daemon;
    Player host(daemon.address(), "host");
    Player client(daemon.address(), "client");
    ASSERT_TRUE(host.Ready());
    ASSERT_TRUE(client.Ready());

    ASSERT_TRUE(runtime_test::HostPublicMatch(host, 3));
    const std::string code = host.rm()->joinCode;

    std::string lower = code;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    client.Within([&] { client.rm()->JoinRelay(lower); });
    ASSERT_TRUE(StepOnly({&host, &client}, [&] { return MenuOf(client) != nullptr && client.nm().IsConnectedClient(); }));
    EXPECT_EQ(MenuOf(host)->codeText->text, code);
    EXPECT_EQ(MenuOf(client)->codeText->text, code) << "the code the client joined with, upper-cased";

    host.Within([&] { MenuOf(host)->ConfrimQuit(); });
    host.app->Step(1.0 / 60);  // the flag goes out; the host now waits for its client
    // The host's clock stands still meanwhile, so only the client's leaving can end its wait.
    ASSERT_TRUE(StepOnly({&client}, [&] { return (*client).activeSceneName() == "Menu"; }));
    EXPECT_FALSE(client.nm().IsListening());
    EXPECT_EQ((*host).activeSceneName(), "Game");
    ASSERT_TRUE(StepOnly({&host}, [&] { return (*host).activeSceneName() == "Menu"; }, 3));
    EXPECT_LT(host.app->time.time, 60.0) << "well before the time-out";
    EXPECT_FALSE(host.nm().IsListening());
    ASSERT_TRUE(host.Poll([&] { return daemon.Count(" deleted by ") == 1; }));
    host.Poll([&] { return !host.Within([&] { return host.rm()->IsInvoking("Heartbeat"); }); });
    EXPECT_FALSE(host.Within([&] { return host.rm()->IsInvoking("Heartbeat"); })) << "the heartbeat stopped";
    EXPECT_EQ(client.Count(LogLevel::Error, "Unhandled"), 0);
    EXPECT_EQ(host.Count(LogLevel::Error, "Unhandled"), 0);
}

}  // namespace
