// Leaving a match: the host's quit brings every player back to the menu scene, a client's quit only
// that client; and the respawn button's request to the match manager.
#include <chrono>
#include <thread>

#include "engine/ui/Button.h"
#include "game/Ads/InterstitialAd.h"
#include "engine/ui/UiDriver.h"
#include "tests/game/runtime/RuntimeTestSupport.h"

namespace {

using runtime_test::kFrame;
using runtime_test::Match;
using runtime_test::Peer;

// Drives matches of a host and its clients, all in one process on a virtual clock, and checks who
// is back in the "Menu" scene, when, and with networking stopped. Most tests start a Match,
// trigger a quit inside one peer's app scope, step the peers together and read their scene,
// connection state and log. A peer marked as hung is no longer stepped, which stands for a client
// that does not answer. The Respawn fixture works from the other end: it presses the death panel's
// button and compares the frame of the press with the frames the transport tap noted for the
// request.
void Quit(Peer& p) {
    p.Within([&] { p.menu()->ConfrimQuit(); });
}

TEST(HostQuit, AloneTheHostIsBackInTheMenuAtOnce) {
    Match m(0);
    ASSERT_TRUE(m.Start());
    Quit(m.host());
    // With no client to wait for, two frames are enough; the time-out plays no part here.
    m.Step(2 * kFrame);
    EXPECT_EQ(m.host().scene(), "Menu");
    EXPECT_FALSE(m.host().nm().IsListening());
}

TEST(HostQuit, AClientThatDoesNotReactKeepsTheHostFiveSeconds) {
    Match m(1);
    ASSERT_TRUE(m.Start());
    // Match::Step skips a hung peer, so this client never handles the host's flag and never
    // disconnects by itself.
    m.client(1).hung = true;
    Quit(m.host());
    // The two steps bracket the limit: 0.1 s before it the host still listens, 0.1 s after it the
    // host has gone.
    m.Step(RuntimeMenu::kClientsLeaveSeconds - 0.1);
    EXPECT_EQ(m.host().scene(), "Game");
    EXPECT_TRUE(m.host().nm().IsListening());
    m.Step(0.2);
    EXPECT_EQ(m.host().scene(), "Menu");
    EXPECT_FALSE(m.host().nm().IsListening());
}

TEST(HostQuit, EveryClientLeavesFirstThenTheHost) {
    Match m(2);
    ASSERT_TRUE(m.Start());
    Quit(m.host());
    // The flag is already set when ConfrimQuit returns, before any frame is stepped.
    EXPECT_TRUE(m.host().menu()->serverDisconnected.Value());
    // -1 means not seen yet. The loop ends once the host has left, so a host that went first
    // leaves clientsLeft at -1 and fails the first assertion below.
    double clientsLeft = -1, hostLeft = -1;
    for (double t = 0; t < 2 && hostLeft < 0; t += kFrame) {
        m.Step(kFrame);
        // Checked before the host's scene, so when all of them are back within the same frame both
        // times are equal, which the GE below accepts.
        if (clientsLeft < 0 && m.client(1).scene() == "Menu" && m.client(2).scene() == "Menu") clientsLeft = t;
        if (m.host().scene() == "Menu") hostLeft = t;
    }
    ASSERT_GE(clientsLeft, 0) << "both clients back in the menu";
    ASSERT_GE(hostLeft, clientsLeft) << "the host after them";
    EXPECT_LT(hostLeft, 1.0) << "the host did not wait for the time-out";
    for (int i = 1; i <= 2; ++i) EXPECT_FALSE(m.client(i).nm().IsListening());
    EXPECT_FALSE(m.host().log->Contains(ta::LogLevel::Error, ""));
}

// The flag comes with the spawn of the menu and raises no change.
TEST(HostQuit, AClientThatJoinsWhileTheHostWaitsLeavesAtOnce) {
    // Start() would connect both clients, so the match is brought up by hand and client 2 stays
    // out until the host is already waiting.
    Match m(2);
    ASSERT_TRUE(m.host().nm().StartHost());
    m.host().Within([&] { m.host().nm().SceneManager().LoadScene("Game"); });
    ASSERT_TRUE(m.StepUntil([&] { return m.host().menu() != nullptr; }));
    ASSERT_TRUE(m.client(1).nm().StartClient());
    ASSERT_TRUE(m.StepUntil([&] { return m.client(1).menu() != nullptr; }));
    m.client(1).hung = true;  // keeps the host waiting
    Quit(m.host());
    m.Step(0.2);
    int connected = 0;
    // Counts the connection because client 2 sits in "Menu" before it joins: the scene alone would
    // also be right for a client that never got in.
    m.client(2).nm().OnClientConnectedCallback.Connect([&](std::uint64_t) { ++connected; });
    ASSERT_TRUE(m.client(2).nm().StartClient());
    m.Step(1);
    EXPECT_EQ(connected, 1);
    EXPECT_EQ(m.client(2).scene(), "Menu");
    EXPECT_FALSE(m.client(2).nm().IsListening());
    EXPECT_EQ(m.host().scene(), "Game") << "still waiting for its hung client";
    EXPECT_FALSE(m.client(2).log->Contains(ta::LogLevel::Error, ""));
}

TEST(ClientQuit, OnlyThatClientLeaves) {
    Match m(2);
    ASSERT_TRUE(m.Start());
    Quit(m.client(1));
    m.Step(2 * kFrame);
    EXPECT_EQ(m.client(1).scene(), "Menu");
    EXPECT_FALSE(m.client(1).nm().IsListening());
    // Gives the departure time to reach the others, so a host or second client that wrongly
    // followed would show by now.
    m.Step(1);
    EXPECT_EQ(m.host().scene(), "Game");
    EXPECT_EQ(m.client(2).scene(), "Game");
    EXPECT_FALSE(m.host().menu()->serverDisconnected.Value());
    // The host is id 0, so with client 1 gone 0 and 2 remain, both in the host's list and in the
    // other client's.
    EXPECT_EQ(m.host().nm().ConnectedClientsIds(), (std::vector<std::uint64_t>{0, 2}));
    EXPECT_EQ(m.client(2).nm().ConnectedClientsIds(), (std::vector<std::uint64_t>{0, 2}));
}

// A host that closes the game (or drops off) without ending the match: its clients' connections end.
// A client on its death panel has no menu button and no respawn left, so it must not stay behind.
TEST(HostGone, ItsClientsGoBackToTheMenuEvenOnTheDeathPanel) {
    Match m(2);
    ASSERT_TRUE(m.Start());
    Peer& dead = m.client(1);
    dead.Within([&] { dead.deathPanel()->gameObject().SetActive(true); });
    ASSERT_FALSE(dead.menu()->menuBtn->activeSelf());
    // Shuts the network down directly, without ConfrimQuit, so the clients have only the lost
    // connection to react to.
    m.host().Within([&] { m.host().nm().Shutdown(); });
    ASSERT_TRUE(m.StepUntil([&] { return m.client(1).scene() == "Menu" && m.client(2).scene() == "Menu"; }, 1));
    // Half a second more, so that a late reload or an error after the first return is caught too.
    m.Step(0.5);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(m.client(i).scene(), "Menu") << "loaded once, and stays";
        EXPECT_FALSE(m.client(i).log->Contains(ta::LogLevel::Error, "")) << i;
    }
}

TEST(ClientQuit, TheMenuIsLoadedOnce) {
    Match m(1);
    ASSERT_TRUE(m.Start());
    int menuLoads = 0;
    // Connected after Start(), so the menu scene loaded at boot is not counted.
    m.client(1).app->sceneLoaded.Connect([&](ta::Scene& scene, ta::LoadSceneMode) { menuLoads += scene.name() == "Menu"; });
    Quit(m.client(1));
    m.Step(0.5);
    EXPECT_EQ(m.client(1).scene(), "Menu");
    EXPECT_EQ(menuLoads, 1);
}

TEST(QuitConfirmation, TheMenuButtonOpensItAndNoClosesIt) {
    Match m(0);
    ASSERT_TRUE(m.Start());
    Peer& host = m.host();
    RuntimeMenu& menu = *host.menu();
    EXPECT_FALSE(menu.quitConfirmUI->activeSelf());
    ASSERT_TRUE(ta::ui::Click(*host, *menu.menuBtn->GetComponent<ta::Button>()));
    EXPECT_TRUE(menu.quitConfirmUI->activeSelf());
    EXPECT_NE(host.app->Find("SFX_7"), nullptr) << "the click sound";
    ta::Transform* no = menu.quitConfirmUI->transform().Find("Card")->Find("No");
    ASSERT_TRUE(ta::ui::Click(*host, *no->gameObject().GetComponent<ta::Button>()));
    EXPECT_FALSE(menu.quitConfirmUI->activeSelf());
    EXPECT_EQ(host.scene(), "Game");
}

class Respawn : public ::testing::Test {
protected:
    // One client is enough: requests are read from that client's own tap, and the host is there to
    // end the match.
    Match m{1};
    void SetUp() override { ASSERT_TRUE(m.Start()); }
    // The death panel as the destroyed tank shows it, and a press on its respawn button in the input
    // phase of the next frame, as a player's tap comes; answers that frame.
    long long PressRespawn(Peer& p) {
        p.Within([&] { p.deathPanel()->gameObject().SetActive(true); });
        ta::Transform* button = p.deathPanel()->transform().Find("Card")->Find("RespawnBtn");
        // Stays at -1 if the click does not land. The pointer is shared with the posted callback,
        // so the value outlives whichever of the two finishes first.
        auto pressed = std::make_shared<long long>(-1);
        p.app->Post([&p, button, pressed] {
            if (ta::ui::Click(*p, *button->gameObject().GetComponent<ta::Button>())) *pressed = p.app->time.frameCount;
        });
        // Exactly one frame, so two calls in a row press in two different frames.
        m.Step(kFrame);
        return *pressed;
    }
    // The tap notes calls in the order they are sent, so a request sent twice appears as two
    // entries.
    std::vector<long long> RequestFrames(Peer& p) {
        std::vector<long long> frames;
        for (const auto& s : p.tap->sent)
            if (s.callId == match::gm::RespawnClientServerRpc.id) frames.push_back(s.frame);
        return frames;
    }
};

TEST_F(Respawn, WithNoAdTheRequestLeavesInTheFrameOfThePress) {
    Peer& c = m.client(1);
    const long long pressed = PressRespawn(c);
    ASSERT_GT(pressed, 0);
    // Comparing the whole list rules out a second request as well as one sent in a later frame.
    EXPECT_EQ(RequestFrames(c), (std::vector<long long>{pressed}));
}

TEST_F(Respawn, AClientWaitingOnItsAdStillLeavesWhenTheHostEndsTheMatch) {
    Peer& c = m.client(1);
    InterstitialAd* ad = c.Within([] { return InterstitialAd::instance(); });
    ASSERT_NE(ad, nullptr);
    c.Within([&] { ad->LoadInterstitialAd(); });
    // The ad's answer comes in real time, so this wait runs on the wall clock. Step(0) handles the
    // answer without moving the game clock, and the host is not stepped at all.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!c.Within([] { return InterstitialCanBeShown(); }) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        c.app->Step(0);  // the SDK's answer, on the main thread
    }
    // The loop also ends when the ten seconds run out, so the condition is checked again.
    ASSERT_TRUE(c.Within([] { return InterstitialCanBeShown(); }));
    PressRespawn(c);
    EXPECT_FALSE(ad->AdClosed) << "the respawn waits on the ad";
    m.Step(0.5);
    m.host().Within([&] { m.host().menu()->ConfrimQuit(); });
    ASSERT_TRUE(m.StepUntil([&] { return c.scene() == "Menu" && m.host().scene() == "Menu"; }));
    EXPECT_FALSE(c.nm().IsListening());
    EXPECT_TRUE(RequestFrames(c).empty()) << "the request never went";
}

TEST_F(Respawn, TwoPressesSendTwoRequests) {
    Peer& c = m.client(1);
    const long long first = PressRespawn(c);
    const long long second = PressRespawn(c);
    // Leaves time for an extra or delayed request to show up in the list.
    m.Step(0.5);
    EXPECT_EQ(RequestFrames(c), (std::vector<long long>{first, second}));
}

}  // namespace
