// The connectivity watchdog against a local endpoint: what counts as online, the panel, the return
// from "Game", the reload of "Menu", and the pacing of the probes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "game/Shell/InternetChecker.h"
#include "game/scenes/NoInternetHandover.h"
#include "tests/game/shell/ProbeServer.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

using namespace ta;
using shell_test::Game;
using shell_test::ProbeServer;

// Game seconds per frame, so the 5 s between two probes are about fifty frames.
constexpr double kFrame = 0.1;

// Runs the whole game against a local server and moves two clocks apart: game time advances in
// fixed frames, while real time is spent waiting for answers. The server is declared before the
// game and so outlives it.
class Watchdog : public ::testing::Test {
protected:
    ProbeServer server;
    std::unique_ptr<Game> game;
    std::vector<std::string> loads;  // every scene load after the boot, in order

    // The server's status or hold has to be set before this call, as the first probe leaves in its
    // first frame. The load listener is connected before that frame too, so the boot's own load of
    // "Menu" is the first entry in `loads`.
    void Boot(const std::string& endpoint, float timeoutSeconds = 10) {
        game = std::make_unique<Game>(endpoint, timeoutSeconds);
        app().sceneLoaded.Connect([this](Scene& s, LoadSceneMode) { loads.push_back(s.name()); });
        Frame();  // the first probe goes out; "Menu" loads
        Frame();  // the menu hands its panel over
        ASSERT_EQ(app().activeSceneName(), "Menu");
    }
    void Boot() { Boot(server.Url()); }

    App& app() { return **game; }
    InternetChecker& watchdog() {
        return *game->Within([] { return InternetChecker::Instance(); });
    }
    int Logged(const std::string& text) { return game->log->Count(LogLevel::Info, text); }
    // Includes the load made by the boot, so 1 means no reload since.
    int MenuLoads() { return static_cast<int>(std::count(loads.begin(), loads.end(), "Menu")); }
    // Looked up afresh on each call, because a scene load replaces the panel and would leave a
    // kept pointer dangling. Null if the canvas has no such panel.
    GameObject* ScenePanel() {
        Transform* panel = app().Find("Canvas")->transform().Find("NoInternetPanel");
        return panel ? &panel->gameObject() : nullptr;
    }

    // One frame; then, on frames of no length, time for an answer already on its way to land, so a
    // probe's length in game time does not depend on the machine.
    void Frame(double dt = kFrame) {
        server.gameTime = app().time.frameTime + dt;  // before the step: a probe it sends may land at once
        app().Step(dt);
        // A limit in real time, so an answer that never lands cannot hold the loop for ever.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Ends after three quiet rounds in a row; a busy server sets the count back to zero. A
        // server that is holding its answer counts as quiet, since waiting would not bring that
        // answer.
        for (int quiet = 0; quiet < 3 && std::chrono::steady_clock::now() < until;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app().Step(0);
            quiet = server.busy() && !server.holding() ? 0 : quiet + 1;
        }
    }
    void Advance(double seconds) {
        // The small allowance absorbs rounding: ten frames of 0.1 add up to slightly less than 1,
        // and without it Advance(1) could run an eleventh.
        const double end = app().time.frameTime + seconds - 1e-9;
        while (app().time.frameTime < end) Frame();
    }
    // Frames until done() holds; false after `seconds` of game time.
    bool AdvanceUntil(const std::function<bool()>& done, double seconds = 30) {
        // The condition is tested before the clock, so one that already holds costs no frame, and
        // one met by the last frame still counts.
        const double end = app().time.frameTime + seconds;
        while (!done()) {
            if (app().time.frameTime > end) return false;
            Frame();
        }
        return true;
    }
    // Answers the next probe with `status`; then, without moving game time on, waits until `landed`
    // shows the watchdog has taken the answer in.
    void NextProbe(int status, const std::function<bool()>& landed = {}) {
        server.SetStatus(status);
        // Taken before the wait, so an answer given earlier cannot be mistaken for the one asked
        // for. Six seconds are enough, as probes are 5 s apart.
        const int before = server.answered();
        ASSERT_TRUE(AdvanceUntil([&] { return server.answered() > before; }, 6)) << "no probe within 6 s";
        if (landed) {
            // The server having answered does not mean the game has read the answer; this closes
            // the gap.
            ASSERT_TRUE(shell_test::PollUntil(app(), landed));
        }
        // One more frame, so that a scene load set off by the answer has been carried out before
        // the caller looks.
        Frame();
    }
    void GoToGame() {
        app().LoadScene("Game");
        Frame();
        Frame();
        ASSERT_EQ(app().activeSceneName(), "Game");
    }
};

TEST_F(Watchdog, StatusBelow400IsOnlineAnErrorOrNoAnswerIsNot) {
    struct Case {
        int status;  // 0: nothing listens
        bool online;
    };
    for (const Case c :
         {Case{204, true}, Case{200, true}, Case{404, false}, Case{500, false}, Case{0, false}}) {
        SCOPED_TRACE(c.status);
        // Boot adds to this list in each case; clearing it keeps MenuLoads at the one load of the
        // current game.
        loads.clear();
        server.SetStatus(c.status);
        Boot(c.status ? server.Url() : shell_test::ClosedPortUrl());
        // The second probe starts only once the first has ended.
        const int first = server.requests();
        // For a server that answers, a second request proves that the first probe was dealt with.
        // With nothing listening no request can arrive, so the log line serves instead.
        ASSERT_TRUE(AdvanceUntil(
            [&] { return server.requests() > first || (!c.status && Logged("Internet lost!")); }, 7));
        Frame();
        EXPECT_EQ(watchdog().isConnected, c.online);
        EXPECT_EQ(Logged("Internet lost!"), c.online ? 0 : 1);
        EXPECT_EQ(ScenePanel()->activeSelf(), !c.online);
        EXPECT_EQ(app().activeSceneName(), "Menu");
        EXPECT_EQ(MenuLoads(), 1) << "no reload without a recovery";
        // The old game goes before the next case changes the status, so none of its probes can
        // reach the server under the new one.
        game.reset();
    }
}

TEST_F(Watchdog, InTheMenuShowsThePanelOnEveryFailureAndReloadsOnceOnRecovery) {
    server.SetStatus(500);
    Boot();
    // One second is enough: the first probe already left during Boot.
    ASSERT_TRUE(AdvanceUntil([&] { return Logged("Internet lost!") == 1; }, 1));
    EXPECT_FALSE(watchdog().isConnected);
    EXPECT_TRUE(ScenePanel()->activeSelf());

    // Hidden by hand, so that a further failure is what brings it back; the log count below stays
    // at 1 because the connection was already lost.
    ScenePanel()->SetActive(false);
    NextProbe(500, [&] { return ScenePanel()->activeSelf(); });
    EXPECT_TRUE(ScenePanel()->activeSelf()) << "shown again by the next failure";
    EXPECT_EQ(Logged("Internet lost!"), 1);
    EXPECT_EQ(MenuLoads(), 1);

    // Kept as a Ref to the panel of the present menu, which the reload is expected to destroy.
    Ref<GameObject> oldPanel = ScenePanel();
    NextProbe(204, [&] { return Logged("Internet restored!") == 1; });
    EXPECT_TRUE(watchdog().isConnected);
    EXPECT_EQ(Logged("Internet restored!"), 1);
    EXPECT_EQ(MenuLoads(), 2) << "the menu starts afresh";
    EXPECT_TRUE(oldPanel.destroyed());
    EXPECT_FALSE(ScenePanel()->activeSelf());
    EXPECT_EQ(watchdog().noInternetPanel.get(), ScenePanel());

    // The reverse trick: shown by hand while online, it would vanish if a later success hid the
    // panel or reloaded the menu.
    ScenePanel()->SetActive(true);
    NextProbe(204);
    NextProbe(204);
    EXPECT_TRUE(ScenePanel()->activeSelf()) << "a success while online touches nothing";
    EXPECT_EQ(MenuLoads(), 2);
    EXPECT_EQ(Logged("Internet restored!"), 1);
    EXPECT_FALSE(game->log->Contains(LogLevel::Error, ""));
}

// Lost in the menu, so no return is pending; back while the match is shown: the match goes on.
TEST_F(Watchdog, ARecoveryWhileTheGameIsShownLoadsNoScene) {
    server.SetStatus(500);
    Boot();
    ASSERT_TRUE(AdvanceUntil([&] { return Logged("Internet lost!") == 1; }, 1));
    GoToGame();
    NextProbe(500, [&] { return ScenePanel()->activeSelf(); });
    ASSERT_TRUE(ScenePanel()->activeSelf()) << "the match's own panel";
    const size_t loadsBefore = loads.size();

    NextProbe(204, [&] { return Logged("Internet restored!") == 1; });
    Advance(1);
    EXPECT_TRUE(watchdog().isConnected);
    EXPECT_FALSE(ScenePanel()->activeSelf());
    EXPECT_EQ(app().activeSceneName(), "Game");
    EXPECT_EQ(loads.size(), loadsBefore) << "no reload of the menu, nor of the match";
    EXPECT_EQ(Logged("Internet lost!"), 1);
}

TEST_F(Watchdog, ALossInTheGameReturnsToTheMenuFiveSecondsLaterOnce) {
    Boot();
    GoToGame();
    Ref<GameObject> gamePanel = ScenePanel();
    server.SetStatus(500);
    // The next probe may be almost 5 s away, hence a limit of six.
    ASSERT_TRUE(AdvanceUntil([&] { return Logged("Internet lost!") == 1; }, 6));
    const double lost = app().time.frameTime;
    const int menuLoads = MenuLoads();
    EXPECT_TRUE(gamePanel->activeSelf());

    // Whole frames bracket the return: 4.85 s takes 49 frames and ends about 4.9 s after the loss,
    // and the 0.3 s after it end at about 5.2 s.
    Advance(4.85);
    EXPECT_EQ(app().activeSceneName(), "Game");
    Advance(0.3);
    EXPECT_EQ(app().activeSceneName(), "Menu") << "at " << app().time.frameTime - lost << " s after the loss";

    // Time for several more failed probes, none of which may start another return.
    Advance(20);
    EXPECT_EQ(MenuLoads() - menuLoads, 1) << "no second return";
    EXPECT_EQ(Logged("Internet lost!"), 1);
    EXPECT_FALSE(watchdog().isConnected);
    EXPECT_TRUE(ScenePanel()->activeSelf()) << "the menu's own panel, shown by the next failure";
}

TEST_F(Watchdog, ALossInTheGameReturnsEvenWhenTheConnectionIsBackAfterTwoSeconds) {
    Boot();
    GoToGame();
    server.SetStatus(500);
    ASSERT_TRUE(AdvanceUntil([&] { return Logged("Internet lost!") == 1; }, 6));
    const double lost = app().time.frameTime;
    const int menuLoads = MenuLoads();
    Advance(2);
    // The next probe starts about 5 s after the failed one, close to the moment of the return, so
    // the recovery must not cancel a return already under way.
    server.SetStatus(204);
    ASSERT_TRUE(AdvanceUntil([&] { return app().activeSceneName() == "Menu"; }, 4));
    // Two frames of slack, since both the loss and the scene change are noticed at frame ends.
    EXPECT_NEAR(app().time.frameTime - lost, 5, 2 * kFrame);

    ASSERT_TRUE(AdvanceUntil([&] { return Logged("Internet restored!") == 1; }, 1));
    Advance(1);
    EXPECT_TRUE(watchdog().isConnected);
    EXPECT_EQ(MenuLoads() - menuLoads, 2) << "the return, then the reload of the recovery";
    EXPECT_FALSE(ScenePanel()->activeSelf());
}

// The match's menu hands over how its match is left (as a quit does); one whose scene has gone is not
// called, and the return is then the plain load.
TEST_F(Watchdog, ALossInTheGameLeavesThroughTheMatchsOwnLeaveWhileItsSceneIsThere) {
    Boot();
    int leaves = 0;
    auto handOver = [&] {
        NoInternetHandover* menu = app().FindObjectOfType<NoInternetHandover>();
        ASSERT_NE(menu, nullptr);
        watchdog().leaveMatch = {menu, [&] {
                                     ++leaves;
                                     app().LoadScene("Menu");
                                 }};
    };
    GoToGame();
    handOver();
    server.SetStatus(500);
    ASSERT_TRUE(AdvanceUntil([&] { return Logged("Internet lost!") == 1; }, 6));
    const int menuLoads = MenuLoads();
    ASSERT_TRUE(AdvanceUntil([&] { return app().activeSceneName() == "Menu"; }, 6));
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(MenuLoads() - menuLoads, 1);

    NextProbe(204, [&] { return Logged("Internet restored!") == 1; });
    GoToGame();
    handOver();
    NextProbe(500, [&] { return Logged("Internet lost!") == 2; });
    app().LoadScene("Menu");  // left by hand within the 5 s: the leave goes with its scene
    Frame();
    ASSERT_TRUE(watchdog().leaveMatch.run && !watchdog().leaveMatch.owner);
    const int before = MenuLoads();
    Advance(5);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(MenuLoads() - before, 1) << "the plain return";
    EXPECT_FALSE(game->log->Contains(LogLevel::Error, ""));
}

// A menu that has not started yet: its scene is loaded, its panel not handed over.
TEST_F(Watchdog, AProbeEndingBeforeTheNewMenuHandsOverTouchesNoPanel) {
    Boot();
    GoToGame();
    app().RegisterScene("Menu", [](App& app) {
        BuildPlaceholderScene(app, "Menu");
        app.FindObjectOfType<NoInternetHandover>(true)->SetEnabled(false);
    });
    server.Hold();
    const int before = server.requests();
    ASSERT_TRUE(AdvanceUntil([&] { return server.requests() > before; }, 6));
    server.SetStatus(500);
    app().LoadScene("Menu");
    Frame();
    ASSERT_EQ(app().activeSceneName(), "Menu");
    server.Release();
    ASSERT_TRUE(AdvanceUntil([&] { return Logged("Internet lost!") == 1; }, 1));
    EXPECT_FALSE(watchdog().isConnected);
    EXPECT_FALSE(ScenePanel()->activeSelf()) << "not handed over: not the watchdog's to show";

    app().FindObjectOfType<NoInternetHandover>(true)->SetEnabled(true);
    NextProbe(500, [&] { return ScenePanel()->activeSelf(); });
    EXPECT_TRUE(ScenePanel()->activeSelf());

    app().LoadScene("Menu");  // the panel goes again, the new one is not handed over
    Frame();
    NextProbe(204, [&] { return Logged("Internet restored!") == 1; });
    Frame();
    EXPECT_TRUE(watchdog().isConnected);
    EXPECT_EQ(MenuLoads(), 4) << "the boot's, two by hand, and the reload of the recovery";
    EXPECT_FALSE(game->log->Contains(LogLevel::Error, ""));
}

TEST_F(Watchdog, ProbesOneAtATimeFiveSecondsFromTheEndOfOneToTheStartOfTheNext) {
    server.Hold();
    Boot();
    ASSERT_TRUE(shell_test::PollUntil(app(), [&] { return server.requests() == 1; }));
    Advance(30);
    EXPECT_EQ(server.requests(), 1) << "nothing new while a probe is out";
    server.SetStatus(500);
    server.Release();
    ASSERT_TRUE(shell_test::PollUntil(app(), [&] { return Logged("Internet lost!") == 1; }));
    app().Step(0);  // the loop takes the probe's end in; its pause starts at the same game time
    const double ended = app().time.frameTime;

    Advance(4.75);
    EXPECT_EQ(server.requests(), 1) << "no probe within the pause";
    // On to 5 s and past it in frames of 1/64 s, each waiting for a probe it may have sent to reach the
    // server, so a probe is stamped with the frame that sent it however loaded the machine is.
    constexpr double kFine = 1.0 / 64;
    while (server.requests() < 2 && app().time.frameTime - ended < 5.5) {
        server.gameTime = app().time.frameTime + kFine;
        app().Step(kFine);
        const bool due = app().time.frameTime - ended >= 5 - 1e-6;
        shell_test::PollUntil(app(), [&] { return server.requests() == 2; }, due ? 5 : 0.05);
    }
    ASSERT_EQ(server.requests(), 2);
    EXPECT_GE(server.arrival(1) - ended, 5 - 1e-6);
    EXPECT_LT(server.arrival(1) - ended, 5 + kFine + 1e-6) << "sent in the first frame 5 s after the end";
    EXPECT_GE(server.arrival(1) - server.arrival(0), 35) << "5 s plus the first probe's 30 s";
    Advance(12);
    EXPECT_EQ(server.mostAtOnce(), 1);
}

TEST_F(Watchdog, AProbeThatNeverCompletesCountsAsFailedAtItsTimeOut) {
    shell_test::RawSocket neverAnswers(true);
    // The time-out runs on real time: the polling below does not advance the game clock, yet the
    // loss is expected to come.
    Boot(neverAnswers.Url(), 0.2f);
    EXPECT_TRUE(watchdog().isConnected) << "a reader before the first probe has ended reads true";
    ASSERT_TRUE(shell_test::PollUntil(app(), [&] { return Logged("Internet lost!") == 1; }));
    EXPECT_FALSE(watchdog().isConnected);
    EXPECT_TRUE(ScenePanel()->activeSelf());
    // The socket is a local and would go before the fixture's game, so the game is ended first.
    game.reset();
}

TEST(WatchdogSettings, TheProbeDefaultsToTheServicesConnectivityEndpoint) {
    struct Case {
        std::string servicesAddress;
        std::string probeEndpoint;
        std::string expected;
    };
    // With no endpoint set, the path is appended to the services address, and an address that ends
    // in a slash must not give two. An endpoint that is set is used as it stands.
    const std::vector<Case> cases = {
        {GameSettings::DefaultServicesAddress(), "", "http://127.0.0.1:7780/generate_204"},
        {"http://10.0.0.5:9000/", "", "http://10.0.0.5:9000/generate_204"},
        {"http://10.0.0.5:9000", "https://example.org/generate_204", "https://example.org/generate_204"},
    };
    for (const Case& c : cases) {
        auto app = test::MakeApp();
        // The settings have to be in place before "Boot" is loaded, because the checks read the
        // watchdog straight after that load, without a frame in between.
        app->Get<GameSettings>() = {.servicesAddress = c.servicesAddress, .probeEndpoint = c.probeEndpoint};
        RegisterScenes(*app);
        app->LoadSceneNow("Boot");
        auto* watchdog = app->FindObjectOfType<InternetChecker>();
        ASSERT_NE(watchdog, nullptr);
        EXPECT_EQ(watchdog->probeEndpoint, c.expected);
        EXPECT_EQ(watchdog->probeTimeoutSeconds, 10);
    }
    // A checker made on its own, outside a scene, starts with the same default.
    EXPECT_EQ(InternetChecker().probeEndpoint, "http://127.0.0.1:7780/generate_204");
}

}  // namespace
