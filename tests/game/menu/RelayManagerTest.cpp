// The matchmaking layer against the real daemon (in this process, on free ports): sign-in, the name,
// relay allocations and joins, lobbies with their heartbeat, the server list and leaving a lobby.

#include <algorithm>
#include <cctype>
#include <regex>

#include "engine/ui/Text.h"
#include "game/Scripts/UI/MainMenu/ServerInstanceBtn.h"
#include "tests/game/menu/MenuTestSupport.h"

namespace menu_test {
namespace {

using ta::LogLevel;

// Drives RelayManager directly, without the menu's buttons, and checks its state, its log lines
// and the daemon's log. The fixture gives each test a signed-in host; tests that need the name
// field, the player count or the server list link a small menu to it with LinkMenuFields. Calls go
// through Within, which makes the right game current, and their answers arrive in later frames, so
// checks either follow a Poll or deliberately look before the next frame. Where two games talk
// over the relay, PollAll steps both.
class Matchmaking : public ::testing::Test {
protected:
    Daemon daemon;
    Player host{daemon.address(), "host"};

    void SetUp() override { ASSERT_TRUE(host.Ready()); }

    // A relay allocation for `players` through the menu's field; answers the published code.
    std::string Allocate(Player& p, MenuUI& menu, const std::string& players) {
        p.Within([&] { menu.maxPlayersIF->SetText(players); });
        p.Within([&] { p.rm()->CreateRelay(); });
        // Waits for any code, so one left from an earlier allocation would be returned at once; a
        // test that allocates again clears joinCode first. EXPECT and not ASSERT, because a fatal
        // assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(p.Poll([&] { return !p.rm()->joinCode.empty(); }));
        return p.rm()->joinCode;
    }
    static std::vector<ServerInstanceBtn*> Rows(MenuUI& menu) {
        std::vector<ServerInstanceBtn*> rows;
        // Rows marked for destruction can still be among the children until a later frame, so they
        // are left out.
        for (ta::Transform* child : menu.serverListContent->transform().children())
            if (!child->gameObject().destroyPending()) rows.push_back(child->gameObject().GetComponent<ServerInstanceBtn>());
        return rows;
    }
};

TEST_F(Matchmaking, AFreshStartSignsInUnderTheLoadingPanelAndALaterStartOnlyReports) {
    Player fresh(daemon.address(), "fresh");
    // Attached before this game has stepped a single frame, so that the sign-in line is seen when
    // it is written.
    const auto atAnswer = WatchPanelAt(fresh, "Player signed in anonymously with ID: ");
    ASSERT_TRUE(fresh.Poll([&] { return fresh.rm() != nullptr; }));
    // The answer may already have come in the frame that created the manager; the panel may then
    // rightly be down, so it is looked at only while the line is absent.
    if (!fresh.log->Contains(LogLevel::Info, "Player signed in anonymously with ID: ")) {
        EXPECT_TRUE(fresh.LoadingShown()) << "the panel is up while the sign-in is out";
    }
    ASSERT_TRUE(fresh.Ready());
    // One element that is true says two things: the line was written exactly once, and the panel
    // was up at that moment.
    EXPECT_EQ(atAnswer->Seen(), std::vector<bool>{true}) << "the panel stays up until the sign-in answers";
    EXPECT_FALSE(fresh.LoadingShown());
    const std::string id = fresh.auth().PlayerId();
    ASSERT_FALSE(id.empty());
    // A copy of the entries, so that the iterators found below stay valid and can be compared by
    // position.
    const auto entries = fresh.log->Entries();
    const auto at = [&](const std::string& text) {
        return std::find_if(entries.begin(), entries.end(), [&](const ta::LogEntry& e) { return e.text == text; });
    };
    const auto anonymous = at("Player signed in anonymously with ID: " + id);
    const auto signedIn = at("Signed in as: " + id);
    // Both lines must be found before their order is compared: a missing second line would give
    // end(), which lies after everything and would let the order check pass.
    ASSERT_NE(anonymous, entries.end());
    ASSERT_NE(signedIn, entries.end());
    EXPECT_LT(anonymous, signedIn);

    // A second component in the same run finds the player signed in.
    fresh.Within([&] { fresh.app->CreateGameObject("Second").AddComponent<RelayManager>(); });
    // The first start wrote one such line, so the second can only come from the added component.
    // The count of anonymous sign-ins stays at 1.
    ASSERT_TRUE(fresh.Poll([&] { return fresh.Count(LogLevel::Info, "Signed in as: ") == 2; }));
    EXPECT_EQ(fresh.Count(LogLevel::Info, "Player signed in anonymously with ID: "), 1);
    EXPECT_FALSE(fresh.LoadingShown());
}

TEST_F(Matchmaking, TheFieldShowsTheNameInTheServicesFormAndARefusedNameStaysAsTyped) {
    MenuUI& menu = LinkMenuFields(host);
    const std::regex stored("Player#[0-9]{4}");
    host.Within([&] { host.rm()->SetUsername(""); });
    // "Player" at once, unless the answer already came in this step.
    EXPECT_EQ(menu.username->text().substr(0, 6), "Player") << "an empty name is sent as \"Player\"";
    // The field goes from "Player" to a form such as "Player#0042" when the service answers.
    ASSERT_TRUE(host.Poll([&] { return menu.username->text() != "Player"; }));
    EXPECT_TRUE(std::regex_match(menu.username->text(), stored)) << menu.username->text();
    EXPECT_EQ(host.auth().PlayerName(), menu.username->text());
    EXPECT_TRUE(host.log->Contains(LogLevel::Info, "Player name set to: " + menu.username->text()));

    // SetUsername gets the name as an argument, so the field is filled by hand here, to show that
    // a refusal does not overwrite it.
    host.Within([&] { menu.username->SetText("two words"); });
    host.Within([&] { host.rm()->SetUsername("two words"); });
    ASSERT_TRUE(host.Poll([&] { return host.log->Contains(LogLevel::Error, "Unhandled exception: AuthenticationException"); }));
    EXPECT_EQ(menu.username->text(), "two words");
    // Still the one line from "Player" above: the refused name must not be reported as set.
    EXPECT_EQ(host.Count(LogLevel::Info, "Player name set to: "), 1);

    // GetUsername shows the service's name again.
    host.Within([&] { host.rm()->GetUsername(); });
    EXPECT_TRUE(std::regex_match(menu.username->text(), stored));
}

TEST_F(Matchmaking, ThePlayerCountDecidesTheConnectionsAndTheServiceOrTheParseRefusesTheRest) {
    MenuUI& menu = LinkMenuFields(host);
    struct Case {
        std::string players;
        int maxPlayers;
        std::string connections;
    };
    // The host takes one of the places itself: an empty field means 2 players and so 1 connection,
    // and " 4 " is read as 4 despite the spaces and gives 3.
    for (const Case& c : {Case{"", 2, " for 1 connections"}, Case{" 4 ", 4, " for 3 connections"}}) {
        host.rm()->joinCode.clear();
        const std::string code = Allocate(host, menu, c.players);
        EXPECT_EQ(host.rm()->maxPlayers(), c.maxPlayers) << c.players;
        EXPECT_EQ(daemon.Count(c.connections), 1) << c.players;
        EXPECT_EQ(host.relay().Role(), ta::net::RelayRole::Host);
        EXPECT_TRUE(host.log->Contains(LogLevel::Info, "Join code: " + code));
    }

    // "0" asks for -1 connections: the service refuses, the panel is left alone.
    host.rm()->joinCode.clear();
    // The panel is raised by the test, so that the check below can tell "left alone" from "hidden
    // by the failure".
    host.Within([] { ShowLoadingScreen(true); });
    host.Within([&] { menu.maxPlayersIF->SetText("0"); });
    host.Within([&] { host.rm()->CreateRelay(); });
    ASSERT_TRUE(host.Poll([&] { return host.log->Contains(LogLevel::Error, "Failed to create relay allocation: "); }));
    EXPECT_EQ(host.Line(LogLevel::Error, "Failed to create relay allocation: "),
              "Failed to create relay allocation: maxConnections must be from 1 to 100, not -1");
    // The count is stored before the service refuses it: 0 is kept although 0 - 1 = -1 connections
    // were turned down.
    EXPECT_EQ(host.rm()->maxPlayers(), 0);
    EXPECT_TRUE(host.rm()->joinCode.empty());
    EXPECT_TRUE(host.LoadingShown());

    // A count that is no number ends before any request, as an unhandled error.
    const int allocations = daemon.Count("connections created by");
    host.Within([&] { menu.maxPlayersIF->SetText("x"); });
    host.Within([&] { host.rm()->CreateRelay(); });
    // Looked for without a frame in between, since the parse fails within the call itself.
    EXPECT_TRUE(host.log->Contains(LogLevel::Error, "Unhandled exception: NumberFormatError: \"x\" is not a whole number"));
    // Gives a request sent by mistake the time to show up in the daemon's log before the count is
    // compared.
    host.Advance(0.5);
    EXPECT_EQ(daemon.Count("connections created by"), allocations);
    EXPECT_EQ(host.rm()->maxPlayers(), 0) << "kept from the call before";
    EXPECT_TRUE(host.rm()->joinCode.empty());
}

TEST_F(Matchmaking, AJoinUpperCasesTheCodeAtOnceAndARefusedJoinHidesThePanel) {
    MenuUI& menu = LinkMenuFields(host);
    const std::string code = Allocate(host, menu, "2");
    ASSERT_TRUE(host.nm().StartHost());
    ASSERT_TRUE(host.Poll([&] { return host.relay().IsBound(); })) << "a client's bind waits for the host's";

    Player client(daemon.address(), "client");
    ASSERT_TRUE(client.Ready());
    std::string lower = code;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and plain char may be signed.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    ASSERT_NE(lower, code) << "the service's codes hold letters";
    client.Within([&] { client.rm()->JoinRelay(lower); });
    // No frame has run since the call, so the upper-casing cannot depend on the answer.
    EXPECT_EQ(client.rm()->joinCode, code) << "before the service answers";
    ASSERT_TRUE(PollAll({&host, &client}, [&] { return client.nm().IsConnectedClient(); }));
    EXPECT_EQ(client.relay().Role(), ta::net::RelayRole::Client);

    Player stranger(daemon.address(), "stranger");
    ASSERT_TRUE(stranger.Ready());
    stranger.Within([] { ShowLoadingScreen(true); });
    stranger.Within([&] { stranger.rm()->JoinRelay("nope99"); });
    ASSERT_TRUE(stranger.Poll([&] { return stranger.log->Contains(LogLevel::Error, "Failed to join relay: "); }));
    EXPECT_FALSE(stranger.LoadingShown());
    // A refused code must not start the client, while the code itself stays held in its upper-case
    // form.
    EXPECT_FALSE(stranger.nm().IsListening());
    EXPECT_EQ(stranger.rm()->joinCode, "NOPE99");
}

TEST_F(Matchmaking, APublicLobbyBeatsEveryTenSecondsUntilItIsDeleted) {
    MenuUI& menu = LinkMenuFields(host);
    const std::string code = Allocate(host, menu, "4");
    host.Within([&] { host.rm()->CreateLobby(); });
    ASSERT_TRUE(host.Poll([&] { return host.rm()->hostLobby.has_value(); }));
    EXPECT_TRUE(host.log->Contains(LogLevel::Info, "Lobby created: " + code + " Max Players: 4"));

    const std::string beat = "Heartbeat sent for lobby: " + code;
    // Each round covers one interval: 9.9 s must bring nothing new, and the next 0.1 s completes
    // the ten seconds. The beats therefore fall at 10, 20 and 30 s, and the count before beat 3 is
    // 2.
    for (int n = 1; n <= 3; ++n) {
        host.Advance(9.9);
        host.Poll([] { return false; }, 0.05);  // answers that would come early, if any were sent
        EXPECT_EQ(host.Count(LogLevel::Info, beat), n - 1) << "before beat " << n;
        host.Advance(0.1);
        // Poll steps frames of no length, so waiting for the daemon's answer does not move the
        // heartbeat's clock and the next round starts exactly at the beat.
        ASSERT_TRUE(host.Poll([&] { return host.Count(LogLevel::Info, beat) == n; })) << "beat " << n;
    }

    host.Within([&] { host.rm()->DeleteLobby(); });
    ASSERT_TRUE(host.Poll([&] { return daemon.Count(" deleted by ") == 1; }));
    // The daemon logs the deletion before the host has necessarily handled the answer, so the test
    // also waits until the repeated call is cancelled.
    host.Poll([&] { return !host.Within([&] { return host.rm()->IsInvoking("Heartbeat"); }); });
    // Twenty seconds are long enough for two more beats, if the repetition were still running.
    host.Advance(20);
    host.Poll([] { return false; }, 0.05);
    EXPECT_EQ(host.Count(LogLevel::Info, beat), 3);
    EXPECT_TRUE(host.rm()->hostLobby.has_value()) << "the deleted lobby stays held";
}

TEST_F(Matchmaking, TheListShowsEveryLobbyAndAJoinedPlayerDeletesNothing) {
    MenuUI& hostMenu = LinkMenuFields(host);
    Player client(daemon.address(), "client");
    ASSERT_TRUE(client.Ready());
    MenuUI& clientMenu = LinkMenuFields(client);

    client.Within([&] { client.rm()->ListLobbies(); });
    ASSERT_TRUE(client.Poll([&] { return client.log->Contains(LogLevel::Info, "Lobbies: 0"); }));
    EXPECT_TRUE(Rows(clientMenu).empty());

    const std::string code = Allocate(host, hostMenu, "");
    host.Within([&] { host.rm()->CreateLobby(); });
    ASSERT_TRUE(host.Poll([&] { return host.rm()->hostLobby.has_value(); }));
    const std::string lobbyId = host.rm()->hostLobby->id;
    client.Within([&] { client.rm()->JoinLobby(lobbyId); });
    ASSERT_TRUE(client.Poll([&] { return client.rm()->joinedLobby().has_value(); }));
    // Joining must not make the client a host: this field is what tells the two apart when
    // DeleteLobby is called below.
    EXPECT_FALSE(client.rm()->hostLobby.has_value());

    client.Within([&] { client.rm()->ListLobbies(); });
    ASSERT_TRUE(client.Poll([&] { return client.log->Contains(LogLevel::Info, "Lobbies: 1"); }));
    // One more frame after the log line, so that the rows are in place before they are read.
    client.app->Step(0);
    const auto rows = Rows(clientMenu);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->serverCode->text, code);
    EXPECT_EQ(rows[0]->lobbyId, lobbyId);
    // Host and client make 2, and the limit is 2 as well, because the player-count field was left
    // empty.
    EXPECT_EQ(rows[0]->currentPlayers->text, "2");
    EXPECT_EQ(rows[0]->maxPlayers->text, "2");

    // A second listing replaces the rows.
    client.Within([&] { client.rm()->ListLobbies(); });
    ASSERT_TRUE(client.Poll([&] { return client.Count(LogLevel::Info, "Lobbies: 1") == 2; }));
    client.app->Step(0);
    // Counts the raw children and not Rows(), so an old row that was only marked for destruction
    // would fail the check.
    EXPECT_EQ(clientMenu.serverListContent->transform().children().size(), 1u);

    client.Within([&] { client.rm()->DeleteLobby(); });
    // Real time for a wrongly sent deletion to arrive, before the daemon's log is checked for
    // none.
    client.Poll([] { return false; }, 0.2);
    EXPECT_EQ(daemon.Count(" deleted by "), 0);
    EXPECT_FALSE(client.log->Contains(LogLevel::Error, "Unhandled"));
}

TEST_F(Matchmaking, APlayerWhoJoinedFromTheListLeavesTheLobbyWhenItsConnectionEnds) {
    MenuUI& menu = LinkMenuFields(host);
    const std::string code = Allocate(host, menu, "3");
    ASSERT_TRUE(host.nm().StartHost());
    ASSERT_TRUE(host.Poll([&] { return host.relay().IsBound(); })) << "a client's bind waits for the host's";
    host.Within([&] { host.rm()->CreateLobby(); });
    ASSERT_TRUE(host.Poll([&] { return host.rm()->hostLobby.has_value(); }));
    const std::string lobbyId = host.rm()->hostLobby->id;

    Player client(daemon.address(), "client");
    ASSERT_TRUE(client.Ready());
    // Both calls are made in one go, so the relay join and the lobby join are under way together;
    // the wait below accepts them in either order.
    client.Within([&] {
        client.rm()->JoinRelay(code);
        client.rm()->JoinLobby(lobbyId);
    });
    ASSERT_TRUE(PollAll({&host, &client},
                        [&] { return client.nm().IsConnectedClient() && client.rm()->joinedLobby().has_value(); }));
    // Read while the client is connected, since the log lines checked after the shutdown contain
    // this id.
    const std::uint64_t id = client.nm().LocalClientId();

    client.Within([&] { client.nm().Shutdown(); });
    ASSERT_TRUE(PollAll({&host, &client}, [&] {
        return client.log->Contains(LogLevel::Info, "Removed player from lobby") &&
               host.log->Contains(LogLevel::Info, "Client " + std::to_string(id) + " disconnected.");
    }));
    EXPECT_TRUE(client.log->Contains(LogLevel::Info, "Client " + std::to_string(id) + " disconnected."));
    EXPECT_FALSE(host.log->Contains(LogLevel::Info, "Removed player from lobby")) << "a host keeps its lobby";
    // A third user with a session of its own asks the service, so the result is the daemon's state
    // and not a copy held by one of the games. The one player left is the host.
    ta::services::test::SdkApp reader(daemon.address(), client.dir / "reader.json", "reader");
    reader.SignIn();
    const ta::services::Lobby now = reader.Await(reader.lobby.GetLobby(lobbyId));
    EXPECT_EQ(now.players.size(), 1u);
}

// Client 0 is what a connection that ended before its approval reports: in the menu it ends the
// loading panel of that join; in the match the panel is left alone.
TEST_F(Matchmaking, AReportOfClientZeroHidesTheLoadingPanelOnlyInTheMenu) {
    for (const std::string scene : {"Game", "Menu"}) {
        host.Within([&] { host.app->LoadScene(scene); });
        host.Advance(0.3);
        // Without the expected scene active, the panel check below would test the wrong case.
        ASSERT_EQ(host.app->activeSceneName(), scene);
        host.Within([] { ShowLoadingScreen(true); });
        const int before = host.Count(LogLevel::Info, "Client 0 disconnected.");
        // The callback is raised directly, which stands for a connection that ended early. The
        // line is expected right after it, without a frame in between.
        host.Within([&] { host.nm().OnClientDisconnectCallback.Emit(0); });
        EXPECT_EQ(host.Count(LogLevel::Info, "Client 0 disconnected."), before + 1) << scene;
        EXPECT_EQ(host.LoadingShown(), scene == "Game") << scene;
    }
    EXPECT_FALSE(host.log->Contains(LogLevel::Info, "Removed player from lobby")) << "no lobby held";
}

// A daemon that stops answering is a failure of each service's own type, so each operation's own catch
// takes it.
TEST_F(Matchmaking, AnUnreachableDaemonIsEachServicesOwnFailure) {
    MenuUI& menu = LinkMenuFields(host);
    // Taken before the daemon stops, as it is part of the expected message.
    const std::string address = daemon.address();
    daemon.Stop();
    host.Within([&] { menu.maxPlayersIF->SetText("2"); });
    // The three requests go out together; the wait below ends when each of them has logged its
    // failure.
    host.Within([&] {
        host.rm()->CreateRelay();
        host.rm()->ListLobbies();
        host.rm()->JoinRelay("ABC123");
    });
    const std::string unreachable = "cannot reach the online services at " + address;
    ASSERT_TRUE(host.Poll([&] { return host.Count(LogLevel::Error, unreachable) == 3; }));
    // A position of 0 means that the line begins with this text; whatever detail follows the
    // address is left open.
    EXPECT_EQ(host.Line(LogLevel::Error, "Failed to create relay allocation: ").find(
                  "Failed to create relay allocation: " + unreachable), 0u);
    EXPECT_EQ(host.Line(LogLevel::Error, "Failed to list lobbies: ").find("Failed to list lobbies: " + unreachable), 0u);
    EXPECT_EQ(host.Line(LogLevel::Error, "Failed to join relay: ").find("Failed to join relay: " + unreachable), 0u);
    // An error that slipped past an operation's own catch would show up as an unhandled one.
    EXPECT_FALSE(host.log->Contains(LogLevel::Error, "Unhandled"));
}

}  // namespace
}  // namespace menu_test
