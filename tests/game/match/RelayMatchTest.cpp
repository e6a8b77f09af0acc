// The match through the real daemon's relay: the host takes an allocation and its join code through
// the SDK, two clients join by the code, and the three play the match scene over RelayTransport.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/relay/RelayTransport.h"
#include "tests/game/match/MatchScript.h"
#include "tests/services/client/SdkTestSupport.h"
#include "tests/services/server/DaemonProcess.h"

namespace {

using namespace match_test;
namespace sv = ta::services::test;

// One player of the match. The SDK app owns the App and the Peer just points at it, its own
// `owned` staying null, so the match helpers work here too. The RelayTransport sits inside a
// RecordingTransport because Peer::wire() looks for that type.
struct Player {
    sv::SdkApp sdk;
    Peer peer;
    Player(const std::string& address, const std::filesystem::path& session, const std::string& name)
        : sdk(address, session, name) {
        ta::App& app = *sdk.app;
        peer.app = &app;
        peer.log = sdk.log;
        RegisterScenes(app);
        app.RegisterScene("Lobby", [](ta::App& a) {
            AddSoundPlayer(a);
            ta::GameObject& go = a.CreateGameObject("NetworkManager");
            go.AddComponent<ta::net::TransportComponent>(std::make_unique<RecordingTransport>(
                std::make_unique<ta::net::RelayTransport>()));
            ConfigureMatchNetwork(a, go.AddComponent<ta::net::NetworkManager>());
        });
        app.LoadSceneNow("Lobby");
        sdk.SignIn();
    }
    ta::net::RelayTransport& relay() {
        return dynamic_cast<ta::net::RelayTransport&>(peer.wire().Inner());
    }
};

// The member order matters: the daemon's port goes into the address, and the players need both the
// address and the directory. Destruction runs backwards, so the players are gone before the daemon
// and the directory that holds their session paths.
class RelayMatch : public ::testing::Test {
protected:
    sv::TempDir dir;
    sv::DaemonProcess daemon;
    const std::string address = sv::LocalAddress(daemon.HttpPort());
    Player host{address, dir / "host.json", "host"};
    Player c1{address, dir / "c1.json", "c1"};
    Player c2{address, dir / "c2.json", "c2"};
    Player* all[3] = {&host, &c1, &c2};

    // Every App a frame of virtual time after another while the relay answers on the real clock.
    void Frame() {
        for (Player* p : all) p->sdk.app->Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Unlike in MatchWorld, the limit is real time, since the relay doesn't follow the virtual
    // clock. A frame sleeps at least 0.2 ms but advances the Apps by 16.7 ms, so 10 real seconds
    // allow at most 50,000 frames.
    bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Frame();
        }
        return true;
    }
    void Step(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) Frame();
    }
};

TEST_F(RelayMatch, TwoClientsPlayTheMatchThroughTheRelay) {
    const ta::services::Allocation allocation = host.sdk.Await(host.sdk.relay.CreateAllocation(2));
    const std::string code = host.sdk.Await(host.sdk.relay.GetJoinCode(allocation.allocationId));
    host.relay().SetHostRelayData(allocation.relayServer.host, allocation.relayServer.port,
                                  allocation.allocationIdBytes, allocation.key, allocation.connectionData);
    ASSERT_TRUE(host.peer.nm().StartHost());
    host.peer.Within([&] { host.peer.nm().SceneManager().LoadScene("Game"); });
    ASSERT_TRUE(StepUntil([&] { return host.relay().IsBound() && host.sdk.app->activeSceneName() == "Game"; }));
    // The clients join one after the other: waiting for c1's tank before c2 starts makes them
    // clients 1 and 2, the ids that the rest of the test uses.
    for (Player* c : {&c1, &c2}) {
        const ta::services::JoinAllocation j = c->sdk.Await(c->sdk.relay.JoinAllocation(code));
        c->relay().SetClientRelayData(j.allocation.relayServer.host, j.allocation.relayServer.port,
                                      j.allocation.allocationIdBytes, j.allocation.key, j.allocation.connectionData,
                                      j.hostConnectionData);
        ASSERT_TRUE(c->peer.nm().StartClient());
        ASSERT_TRUE(StepUntil([&] {
            PlayerMovements* own = c->peer.nm().IsConnectedClient() ? c->peer.Tank(c->peer.nm().LocalClientId()) : nullptr;
            return own != nullptr && own->vCam && own->gm;
        })) << daemon.Log();
    }
    // Nine views, three tanks on three peers, must have a colour before the checks below, as a
    // tank can be there while its colour is still empty.
    ASSERT_TRUE(StepUntil([&] {
        for (Player* p : all)
            for (std::uint64_t id : {0, 1, 2})
                if (!p->peer.Tank(id) || FxOf(*p->peer.Tank(id)).color.Value().Empty()) return false;
        return true;
    }));
    for (Player* p : all) {
        EXPECT_EQ(FxOf(*p->peer.Tank(0)).color.Value().ToString(), "#26ef76");
        EXPECT_EQ(FxOf(*p->peer.Tank(1)).color.Value().ToString(), "#e0e0e0ff");
        EXPECT_EQ(FxOf(*p->peer.Tank(2)).color.Value().ToString(), "#e91fdfff");
        // Compared with the host's number, so the test fixes no barrier count of its own.
        EXPECT_EQ(BarrierCentres(p->peer).size(), BarrierCentres(host.peer).size());
    }

    Step(5.5);  // spawn protection over
    // Out of the line of fire, which runs along x = 0 from y -1.6 to 1.6.
    Place(host.peer, {-9, -7, 0});
    // Four is also Duel's cap on shots, so this result alone doesn't show that the target is a
    // wreck; the kill and death counts awaited next do.
    EXPECT_EQ(Duel([&](double s) { Step(s); }, c1.peer, c2.peer), 4);
    ASSERT_TRUE(StepUntil([&] { return FxOf(*host.peer.Tank(1)).kills.Value() == 1; }));
    ASSERT_TRUE(StepUntil([&] {
        for (Player* p : all)
            if (FxOf(*p->peer.Tank(2)).deaths.Value() != 1 || FxOf(*p->peer.Tank(1)).kills.Value() != 1) return false;
        return true;
    }));

    // The respawn gives client 2 a new network object, and a changed id tells it from the wreck,
    // so the old id has to be read before the call.
    const std::uint64_t wreck = c2.peer.OwnTank().NetworkObjectId();
    c2.peer.Within([&] { ManagerOf(c2.peer).RespawnClientServerRpc(2); });
    ASSERT_TRUE(StepUntil([&] {
        for (Player* p : all)
            if (p->peer.Tank(2)->NetworkObjectId() == wreck) return false;
        return c2.peer.OwnTank().isAlive.Value();
    }));
    for (Player* p : all) {
        // The death count and the colour carry over to the new tank.
        EXPECT_EQ(FxOf(*p->peer.Tank(2)).deaths.Value(), 1);
        EXPECT_EQ(FxOf(*p->peer.Tank(2)).color.Value().ToString(), "#e91fdfff");
    }
}

}  // namespace
