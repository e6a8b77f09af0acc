// Hosting and joining from the main menu through its real buttons, against the real daemon: the host's
// start, the private toggle, a start whose relay fails, joining by code and from the server list.

#include <set>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/Ads/InterstitialAd.h"
#include "game/Scripts/UI/MainMenu/ServerInstanceBtn.h"
#include "tests/game/menu/MenuTestSupport.h"

namespace menu_test {
namespace {

using ta::LogLevel;

class Hosting : public ::testing::Test {
protected:
    Daemon daemon;
    Player host{daemon.address(), "host"};

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(LogIn(host, "Host")); }

    static void LogIn(Player& p, const std::string& name) {
        ASSERT_TRUE(p.Ready());
        ASSERT_TRUE(p.Poll([&] { return p.Shown("LoginPanel"); }));
        p.Type("Username", name);
        ASSERT_TRUE(p.Click("LoginPanel/LoginBtn"));
        ASSERT_TRUE(p.Poll([&] { return p.log->Contains(LogLevel::Info, "Player name set to: "); }));
        if (p.Shown("TutorialPanel")) {
            ASSERT_TRUE(p.Click("TutorialPanel/CloseTutorialBtn"));
        }
        p.Advance(0.5);  // the name field moves up, off the menu buttons
    }
    // Host panel, player count, start.
    static void PressStart(Player& p, const std::string& players) {
        ASSERT_TRUE(p.Click("MenuBtns/HostBtn"));
        if (!players.empty()) p.Type("StartHostUI/MaxPlayersIF", players);
        ASSERT_TRUE(p.Click("StartHostUI/StartHostBtn"));
    }
    // Real time without a frame: what the daemon receives was sent before.
    bool DaemonSees(std::string_view part, int count = 1) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (daemon.Count(part) < count)
            if (std::chrono::steady_clock::now() > until) return false;
        return true;
    }
};

TEST_F(Hosting, AStartWithNoAdShowsTheLoadingPanelAndTheHostAndAClientLandInTheMatch) {
    PressStart(host, "3");
    EXPECT_TRUE(host.LoadingShown()) << "in the frame of the press";
    EXPECT_TRUE(host.log->Contains(LogLevel::Error, "InterstitialAd not found in the scene."));
    ASSERT_TRUE(DaemonSees(" for 2 connections created by")) << "the relay creation began with the press";
    // The host starts at the first per-frame test after the code is set: in the frame whose input
    // brings it, or in the next one when the answer came at once, between frames.
    ASSERT_TRUE(host.Poll([&] { return !host.rm()->joinCode.empty(); }));
    const long long codeFrame = host.app->time.frameCount;
    ASSERT_TRUE(host.Poll([&] { return host.nm().IsHost(); }));
    EXPECT_LE(host.app->time.frameCount - codeFrame, 1);
    const std::string code = host.rm()->joinCode;
    ASSERT_TRUE(host.Poll([&] {
        return host.app->activeSceneName() == "Game" && host.rm()->hostLobby.has_value() && host.relay().IsBound();
    }));
    EXPECT_TRUE(host.log->Contains(LogLevel::Info, "Lobby created: " + code + " Max Players: 3"));

    Player client(daemon.address(), "client");
    ASSERT_NO_FATAL_FAILURE(LogIn(client, "Guest"));
    ASSERT_TRUE(client.Click("MenuBtns/JoinBtn"));
    client.Type("ConnectClientUI/ClientServerIF", code);
    ASSERT_TRUE(client.Click("ConnectClientUI/JoinCodeBtn"));
    EXPECT_FALSE(client.LoadingShown()) << "no ad: the join by code shows no loading panel";
    ASSERT_TRUE(PollAll({&host, &client}, [&] {
        return client.app->activeSceneName() == "Game" && client.nm().IsConnectedClient() &&
               host.nm().ConnectedClientsIds().size() == 2;
    }));
    EXPECT_FALSE(client.rm()->joinedLobby().has_value()) << "a typed code joins no lobby";
}

// A daemon that takes the request and never answers: the hosting start gives up after its time-out,
// counted from the relay creation, while the request is still out.
TEST(HostingTimeOut, AnUnansweredRelayCreationGivesUpAfterTheTimeOut) {
    Daemon daemon;
    Player p(daemon.address(), "patient");
    ASSERT_TRUE(p.Ready());
    ta::test::RawSocket silent(true);
    p.app->Get<ta::services::OnlineServices>().Configure(
        {.address = "http://127.0.0.1:" + std::to_string(silent.port), .requestTimeout = 60});
    p.Within([&] {
        MenuUI& menu = p.menu();
        menu.hostingTimeoutSeconds = 5;
        menu.Host();
        menu.StartHost();
    });
    EXPECT_TRUE(p.LoadingShown());
    p.Advance(4.9, 0.1);
    EXPECT_TRUE(p.LoadingShown());
    p.Advance(0.2, 0.1);
    EXPECT_FALSE(p.LoadingShown());
    EXPECT_TRUE(p.log->Contains(LogLevel::Error, "Hosting could not start: "));
    EXPECT_TRUE(p.Shown("StartHostUI"));
}

// With an interstitial ready the relay creation waits for the ad to close. A creation of an earlier
// press that fails while the ad is open is not this start's: the start still waits for its own code
// and hosts, rather than giving up and leaving its creation's loading panel up for good.
TEST_F(Hosting, AStartWithAnAdWaitsForItsOwnCreationAfterTheAdCloses) {
    Player p(daemon.address(), "watcher", true);
    ASSERT_NO_FATAL_FAILURE(LogIn(p, "Watcher"));
    ASSERT_TRUE(p.Poll([&] { return p.Within([] { return AdsInitializer::isInitialized() && InterstitialCanBeShown(); }); }));
    ASSERT_TRUE(p.Click("MenuBtns/HostBtn"));
    ASSERT_TRUE(p.Click("StartHostUI/StartHostBtn"));
    p.Advance(1.0);  // the ad's loading second; the ad opens
    ASSERT_TRUE(p.Poll([&] { return !p.Within([] { return InterstitialAdClosed(); }); }));
    const int allocations = daemon.Count("connections created by");

    p.Within([&] {
        p.menu().maxPlayersIF->SetText("x");
        p.rm()->CreateRelay();  // stands for an earlier press's creation, failing now
        p.menu().maxPlayersIF->SetText("2");
    });
    p.Advance(0.5);
    EXPECT_FALSE(p.log->Contains(LogLevel::Error, "Hosting could not start: "));
    EXPECT_EQ(daemon.Count("connections created by"), allocations) << "nothing asked for during the ad";

    ASSERT_TRUE(p.CloseTheAd());
    ASSERT_TRUE(p.Poll([&] { return p.app->activeSceneName() == "Game" && p.nm().IsHost(); }));
    EXPECT_FALSE(p.log->Contains(LogLevel::Error, "Hosting could not start: "));
}

// "Menu" loaded again while a start waits under the loading panel (the watchdog does so when the
// connection comes back): the new menu's start of the matchmaking layer hides the panel, as the start
// of a menu's own layer does, so the player is not left under it.
TEST(HostingReload, AMenuLoadedAgainDuringAStartIsNotLeftUnderTheLoadingPanel) {
    Daemon daemon;
    Player p(daemon.address(), "reloaded");
    ASSERT_TRUE(p.Ready());
    ASSERT_TRUE(p.Poll([&] { return p.Shown("LoginPanel"); }));
    p.Type("Username", "Back");
    ASSERT_TRUE(p.Click("LoginPanel/LoginBtn"));
    ASSERT_TRUE(p.Poll([&] { return p.log->Contains(LogLevel::Info, "Player name set to: "); }));
    ta::test::RawSocket silent(true);
    p.app->Get<ta::services::OnlineServices>().Configure(
        {.address = "http://127.0.0.1:" + std::to_string(silent.port), .requestTimeout = 60});
    p.Within([&] {
        p.menu().Host();
        p.menu().StartHost();
    });
    ASSERT_TRUE(p.LoadingShown());
    const int starts = p.Count(LogLevel::Info, "Signed in as: ");

    p.Within([&] { p.app->LoadScene("Menu"); });
    p.Advance(0.6);
    EXPECT_FALSE(p.LoadingShown());
    EXPECT_EQ(p.Count(LogLevel::Info, "Signed in as: "), starts + 1) << "the layer's start, once more";
    EXPECT_TRUE(p.Shown("MenuBtns"));
    EXPECT_EQ(p.app->FindObjectsOfType<RelayManager>(true).size(), 1u);
}

// A join by code still connecting (to a match whose host has not come yet) when the player turns to
// hosting: the networking cannot start as host, so there is no match to load and no lobby to publish.
TEST_F(Hosting, AStartWhoseHostCannotStartPublishesNoLobby) {
    Player other(daemon.address(), "other");
    ASSERT_NO_FATAL_FAILURE(LogIn(other, "Other"));
    other.Within([&] { other.rm()->CreateRelay(); });
    ASSERT_TRUE(other.Poll([&] { return !other.rm()->joinCode.empty(); }));
    const std::string code = other.rm()->joinCode;

    ASSERT_TRUE(host.Click("MenuBtns/JoinBtn"));
    host.Type("ConnectClientUI/ClientServerIF", code);
    ASSERT_TRUE(host.Click("ConnectClientUI/JoinCodeBtn"));
    ASSERT_TRUE(host.Poll([&] { return host.nm().IsClient(); }));
    ASSERT_TRUE(host.Click("BackToMenuBtn"));
    PressStart(host, "2");
    ASSERT_TRUE(host.Poll([&] { return host.log->Contains(LogLevel::Info, "Join code: "); }));
    host.Advance(0.3);
    EXPECT_TRUE(host.log->Contains(LogLevel::Error, "Hosting could not start: "));
    EXPECT_FALSE(host.LoadingShown());
    EXPECT_TRUE(host.Shown("StartHostUI"));
    host.Poll([] { return false; }, 0.3);
    EXPECT_FALSE(host.log->Contains(LogLevel::Info, "Lobby created: ")) << "no lobby for a match that never started";
}

TEST_F(Hosting, ThePrivateToggleIsReadWhenTheHostStarts) {
    struct Case {
        bool privateAtPress;
        bool lobby;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        Player p(daemon.address(), c.privateAtPress ? "was-private" : "was-public");
        ASSERT_NO_FATAL_FAILURE(LogIn(p, "Toggler"));
        ASSERT_TRUE(p.Click("MenuBtns/HostBtn"));
        if (c.privateAtPress) {
            ASSERT_TRUE(p.Click("StartHostUI/PrivateGameBtn"));
            EXPECT_TRUE(p.Shown("StartHostUI/PrivateGameBtn/LockImg"));
        }
        ASSERT_TRUE(p.Click("StartHostUI/StartHostBtn"));
        // Under the loading panel no finger reaches the toggle: its handler, as the scene would run it.
        p.Within([&] { p.menu().privateGameBtn(); });
        EXPECT_EQ(p.Shown("StartHostUI/PrivateGameBtn/LockImg"), !c.privateAtPress);
        ASSERT_TRUE(p.Poll([&] { return p.app->activeSceneName() == "Game"; }));
        p.Poll([] { return false; }, 0.3);
        EXPECT_EQ(p.log->Contains(LogLevel::Info, "Lobby created: "), c.lobby) << c.privateAtPress;
    }
}

TEST_F(Hosting, AStartWhoseRelayFailsGivesUpBackAtTheHostPanel) {
    PressStart(host, "x");
    ASSERT_TRUE(host.Poll([&] { return !host.LoadingShown(); }, 2));
    EXPECT_TRUE(host.log->Contains(LogLevel::Error, "Unhandled exception: NumberFormatError"));
    EXPECT_TRUE(host.log->Contains(LogLevel::Error, "Hosting could not start: "));
    EXPECT_TRUE(host.Shown("StartHostUI"));
    EXPECT_FALSE(host.nm().IsListening());

    host.menu().maxPlayersIF->SetText("0");
    ASSERT_TRUE(host.Click("StartHostUI/StartHostBtn"));
    EXPECT_TRUE(host.LoadingShown());
    ASSERT_TRUE(host.Poll([&] { return !host.LoadingShown(); }));
    EXPECT_TRUE(host.log->Contains(LogLevel::Error, "Failed to create relay allocation: "));
    EXPECT_EQ(host.Count(LogLevel::Error, "Hosting could not start: "), 2);

    host.menu().maxPlayersIF->SetText("2");
    const std::string address = daemon.address();
    daemon.Stop();
    ASSERT_TRUE(host.Click("StartHostUI/StartHostBtn"));
    ASSERT_TRUE(host.Poll([&] { return !host.LoadingShown(); }));
    EXPECT_TRUE(host.log->Contains(LogLevel::Error, "Failed to create relay allocation: cannot reach the online services at " + address));
    EXPECT_EQ(host.Count(LogLevel::Error, "Hosting could not start: "), 3);
    EXPECT_TRUE(host.Shown("StartHostUI"));
    EXPECT_EQ(host.app->activeSceneName(), "Menu");
}

TEST_F(Hosting, JoiningByCodeNeedsACodeAndEndsAConnectionUnderWayFirst) {
    ASSERT_TRUE(host.Click("MenuBtns/JoinBtn"));
    ASSERT_TRUE(host.Click("ConnectClientUI/JoinCodeBtn"));
    EXPECT_TRUE(host.log->Contains(LogLevel::Error, "Please enter a valid server code."));
    host.Poll([] { return false; }, 0.2);
    EXPECT_FALSE(host.log->Contains(LogLevel::Error, "Failed to join relay"));
    EXPECT_FALSE(host.log->Contains(LogLevel::Error, "InterstitialAd not found"));

    // A match to join, then a join already under way when the code is sent.
    Player other(daemon.address(), "other");
    ASSERT_NO_FATAL_FAILURE(LogIn(other, "Other"));
    PressStart(other, "3");
    ASSERT_TRUE(other.Poll([&] { return other.app->activeSceneName() == "Game" && other.relay().IsBound(); }));
    const std::string code = other.rm()->joinCode;
    host.Within([&] { host.rm()->JoinRelay(code); });
    ASSERT_TRUE(host.Poll([&] { return host.nm().IsClient(); }));
    host.Type("ConnectClientUI/ClientServerIF", code);
    ASSERT_TRUE(host.Click("ConnectClientUI/JoinCodeBtn"));
    EXPECT_TRUE(host.log->Contains(LogLevel::Info, " disconnected.")) << "the running client shut down first";
    ASSERT_TRUE(PollAll({&host, &other}, [&] { return host.nm().IsConnectedClient(); }));
}

class ServerList : public Hosting {
protected:
    ta::services::test::TempDir dir;
    std::vector<std::unique_ptr<ta::services::test::SdkApp>> members;

    // A lobby of that capacity with that many players in it, named by the code.
    void Lobby(const std::string& code, int players, int capacity) {
        auto owner = Member(code + "-host");
        const ta::services::Lobby lobby = owner->Await(owner->lobby.CreateLobby(code, capacity));
        for (int i = 1; i < players; ++i) {
            auto m = Member(code + "-" + std::to_string(i));
            m->Await(m->lobby.JoinLobbyById(lobby.id));
        }
    }
    ta::services::test::SdkApp* Member(const std::string& name) {
        members.push_back(std::make_unique<ta::services::test::SdkApp>(daemon.address(), dir / name, name));
        members.back()->SignIn();
        return members.back().get();
    }
    ServerInstanceBtn* Row(const std::string& code) {
        for (ta::Transform* t : host.menu().serverListContent->transform().children()) {
            auto* row = t->gameObject().GetComponent<ServerInstanceBtn>();
            if (!t->gameObject().destroyPending() && row->serverCode->text == code) return row;
        }
        return nullptr;
    }
    void OpenList(int lobbies) {
        ASSERT_TRUE(host.Click("MenuBtns/JoinBtn"));
        ASSERT_TRUE(host.Poll([&] { return host.log->Contains(LogLevel::Info, "Lobbies: " + std::to_string(lobbies)); }));
        host.app->Step(0);
    }
};

TEST_F(ServerList, AFullRowOnlyLogsAndARowWithRoomJoinsThenGivesUpAfterTenSeconds) {
    Lobby("FULL44", 4, 4);
    Lobby("ROOM34", 3, 4);
    ASSERT_NO_FATAL_FAILURE(OpenList(2));
    ASSERT_NE(Row("FULL44"), nullptr);
    EXPECT_EQ(Row("FULL44")->currentPlayers->text, "4");

    ASSERT_TRUE(ta::ui::Click(*host.app, *Row("FULL44")));
    EXPECT_TRUE(host.log->Contains(LogLevel::Info, "Server is full, Please wait or Join another server"));
    EXPECT_FALSE(host.LoadingShown());
    EXPECT_NE(host.app->Find("SFX_7"), nullptr) << "the click sound, full or not";

    // The lobby's name is no relay code: the relay refuses, the lobby takes the player.
    const auto refused = WatchPanelAt(host, "Failed to join relay: ");
    ASSERT_TRUE(ta::ui::Click(*host.app, *Row("ROOM34")));
    if (refused->Seen().empty()) {
        EXPECT_TRUE(host.LoadingShown());
    }
    ASSERT_TRUE(host.Poll([&] { return host.rm()->joinedLobby().has_value(); }));
    EXPECT_EQ(host.rm()->joinedLobby()->players.size(), 4u);
    ASSERT_TRUE(host.Poll([&] { return host.log->Contains(LogLevel::Error, "Failed to join relay: "); }));
    EXPECT_EQ(refused->Seen(), std::vector<bool>{true}) << "the panel is up from the click to the refusal";
    EXPECT_FALSE(host.LoadingShown());
    host.Within([] { ShowLoadingScreen(true); });  // as a join that is still connecting would leave it
    host.Advance(9.8);
    EXPECT_EQ(host.Count(LogLevel::Info, "Lobbies: "), 1);
    host.Advance(0.3);
    EXPECT_FALSE(host.LoadingShown()) << "the give-up step";
    ASSERT_TRUE(host.Poll([&] { return host.Count(LogLevel::Info, "Lobbies: ") == 2; })) << "the list refreshed";
}

// With an interstitial ready, a row joins only once the ad has closed, and its 10 s count from there.
TEST_F(ServerList, ARowsJoinAndItsTimeOutWaitForTheInterstitialToClose) {
    Lobby("ROOM34", 3, 4);
    Player p(daemon.address(), "viewer", true);
    ASSERT_NO_FATAL_FAILURE(LogIn(p, "Viewer"));
    ASSERT_TRUE(p.Poll([&] { return p.Within([] { return AdsInitializer::isInitialized() && InterstitialCanBeShown(); }); }));
    ASSERT_TRUE(p.Click("MenuBtns/JoinBtn"));
    ASSERT_TRUE(p.Poll([&] { return p.log->Contains(LogLevel::Info, "Lobbies: 1"); }));
    p.app->Step(0);
    ta::Transform* row = p.menu().serverListContent->transform().children().at(0);
    ASSERT_TRUE(ta::ui::Click(*p.app, *row));
    p.Advance(5);
    EXPECT_TRUE(p.rm()->joinCode.empty()) << "no join while the ad is open";
    EXPECT_FALSE(p.Within([] { return InterstitialAdClosed(); }));

    const auto refused = WatchPanelAt(p, "Failed to join relay: ");
    ASSERT_TRUE(p.CloseTheAd());
    ASSERT_TRUE(p.Poll([&] { return p.rm()->joinCode == "ROOM34"; }));
    if (refused->Seen().empty()) {
        EXPECT_TRUE(p.LoadingShown());
    }
    // The lobby's name is no relay code: the relay refuses and hides the panel; the time-out runs on.
    ASSERT_TRUE(p.Poll([&] { return p.log->Contains(LogLevel::Error, "Failed to join relay: "); }));
    EXPECT_EQ(refused->Seen(), std::vector<bool>{true}) << "the panel is up from the join to the refusal";
    p.Within([] { ShowLoadingScreen(true); });
    p.Advance(9.7);
    EXPECT_TRUE(p.LoadingShown()) << "10 s from the joins, not from the click";
    EXPECT_EQ(p.Count(LogLevel::Info, "Lobbies: "), 1);
    p.Advance(0.5);
    EXPECT_FALSE(p.LoadingShown()) << "the give-up step";
    ASSERT_TRUE(p.Poll([&] { return p.Count(LogLevel::Info, "Lobbies: ") == 2; }));
}

// More lobbies than the list has room for: the rows in view stay inside the list, and the arrows
// bring every other one into view, where a click reaches it.
TEST_F(ServerList, ManyLobbiesStayInsideTheListAndEachCanBeScrolledTo) {
    // Listed newest first: the full one, made first, comes last.
    const std::vector<std::string> codes = {"FULL11", "LOBBY2", "LOBBY3", "LOBBY4", "LOBBY5", "LOBBY6"};
    for (const std::string& code : codes) Lobby(code, code == "FULL11" ? 2 : 1, 2);
    ASSERT_NO_FATAL_FAILURE(OpenList(6));
    auto& ui = host.app->Get<ta::UiSystem>();
    const auto list = ui.ScreenRectOf(MenuPath(*host.app, "ConnectClientUI/ServerList")->gameObject());
    ASSERT_TRUE(list.has_value());
    std::set<std::string> seen;
    const auto look = [&] {
        int shown = 0;
        for (const std::string& code : codes) {
            ServerInstanceBtn* row = Row(code);
            ASSERT_NE(row, nullptr) << code;
            if (!row->gameObject().activeInHierarchy()) continue;
            ++shown;
            seen.insert(code);
            const auto at = ui.ScreenRectOf(row->gameObject());
            ASSERT_TRUE(at.has_value()) << code;
            EXPECT_GE(at->y, list->y) << code;
            EXPECT_LE(at->y + at->h, list->y + list->h + 0.5f) << code << " runs below the list";
        }
        EXPECT_EQ(shown, 4);
    };
    look();
    const auto locked = [&](const char* path) {
        return !MenuPath(*host.app, path)->gameObject().GetComponent<ta::Button>()->interactable();
    };
    EXPECT_TRUE(locked("ConnectClientUI/ScrollUpBtn")) << "the first row is in view";
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(locked("ConnectClientUI/ScrollDownBtn"));
        ASSERT_TRUE(host.Click("ConnectClientUI/ScrollDownBtn"));
        host.app->Step(0);
        look();
    }
    EXPECT_TRUE(locked("ConnectClientUI/ScrollDownBtn")) << "the last row is in view";
    EXPECT_EQ(seen.size(), codes.size());
    ASSERT_TRUE(ta::ui::Click(*host.app, *Row("FULL11")));
    EXPECT_TRUE(host.log->Contains(LogLevel::Info, "Server is full, Please wait or Join another server"));

    // A refresh keeps the place in the list; back up, the first rows return.
    host.Click("ConnectClientUI/RefreshBtn");
    ASSERT_TRUE(host.Poll([&] { return host.Count(LogLevel::Info, "Lobbies: 6") == 2; }));
    host.app->Step(0);
    EXPECT_TRUE(Row("FULL11")->gameObject().activeInHierarchy());
    ASSERT_TRUE(host.Click("ConnectClientUI/ScrollUpBtn"));
    ASSERT_TRUE(host.Click("ConnectClientUI/ScrollUpBtn"));
    host.app->Step(0);
    EXPECT_TRUE(Row("LOBBY6")->gameObject().activeInHierarchy());
    EXPECT_TRUE(locked("ConnectClientUI/ScrollUpBtn"));
}

TEST_F(ServerList, ARefreshDuringTheWaitTakesTheRowAndItsGiveUpAway) {
    Lobby("ROOM34", 3, 4);
    ASSERT_NO_FATAL_FAILURE(OpenList(1));
    ASSERT_TRUE(ta::ui::Click(*host.app, *Row("ROOM34")));
    ASSERT_TRUE(host.Poll([&] { return host.log->Contains(LogLevel::Error, "Failed to join relay: "); }));
    ASSERT_TRUE(host.Click("ConnectClientUI/RefreshBtn"));
    ASSERT_TRUE(host.Poll([&] { return host.Count(LogLevel::Info, "Lobbies: ") == 2; }));
    host.Within([] { ShowLoadingScreen(true); });
    host.Advance(11);
    host.Poll([] { return false; }, 0.2);
    EXPECT_TRUE(host.LoadingShown()) << "no give-up step: its row is gone";
    EXPECT_EQ(host.Count(LogLevel::Info, "Lobbies: "), 2);
}

}  // namespace
}  // namespace menu_test
