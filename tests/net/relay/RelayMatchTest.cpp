// A hosted match through the real daemon's relay, set up as the game does it: the host's App takes an
// allocation and its join code through the SDK, two clients join by that code, and all three run the
// networked-object framework over RelayTransport.

#include <gtest/gtest.h>

#include <regex>

#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkTransport.h"
#include "net/relay/RelayTransport.h"
#include "tests/net/support/Probe.h"
#include "tests/services/client/SdkTestSupport.h"
#include "tests/services/server/DaemonProcess.h"

namespace ta::net::test {
namespace {

using Ids = std::vector<std::uint64_t>;

// One game of the match, signed in, with the templates and scenes every peer registers alike:
// "Lobby" holds the manager on a relay transport, "Arena" a placed networked "Referee".
struct Player {
    Player(const std::string& address, const std::filesystem::path& sessionFile, std::string name)
        : sdk(address, sessionFile, std::move(name)) {
        App& app = *sdk.app;
        const Prefab& tank = app.RegisterPrefab("Tank", AddProbe);
        app.RegisterScene("Lobby", [&tank](App& a) {
            GameObject& go = a.CreateGameObject("NetworkManager");
            go.AddComponent<TransportComponent>(std::make_unique<RelayTransport>());
            go.AddComponent<NetworkManager>().playerPrefab = &tank;
        });
        app.RegisterScene("Arena", [](App& a) { AddProbe(a.CreateGameObject("Referee")); });
        app.LoadSceneNow("Lobby");
        sdk.SignIn();
        nm().OnClientDisconnectCallback.Connect([this](std::uint64_t id) { gone.push_back(id); });
    }

    static void AddProbe(GameObject& go) {
        go.AddComponent<NetworkObject>();
        go.AddComponent<Probe>();
    }

    NetworkManager& nm() const { return *sdk.app->Find("NetworkManager")->GetComponent<NetworkManager>(); }
    RelayTransport& relay() const {
        return *sdk.app->Find("NetworkManager")->GetComponent<TransportComponent>()->As<RelayTransport>();
    }
    Journal& journal() const { return sdk.app->Get<Journal>(); }
    Probe* PlayerProbe(std::uint64_t clientId) const {
        const auto& clients = nm().ConnectedClients();
        const auto it = clients.find(clientId);
        if (it == clients.end() || it->second.playerObject == nullptr) return nullptr;
        return it->second.playerObject->gameObject().GetComponent<Probe>();
    }
    Probe* SpawnedProbe(const std::string& name) const {
        for (Probe* p : sdk.app->FindObjectsOfType<Probe>(true))
            if (p->gameObject().name == name && p->IsSpawned()) return p;
        return nullptr;
    }

    services::test::SdkApp sdk;
    Ids gone;  // what OnClientDisconnectCallback reported here
};

class RelayMatch : public ::testing::Test {
protected:
    services::test::TempDir dir;
    services::test::DaemonProcess daemon;
    const std::string address = services::test::LocalAddress(daemon.HttpPort());
    Player host{address, dir / "host.json", "host"};
    Player c1{address, dir / "c1.json", "c1"};
    Player c2{address, dir / "c2.json", "c2"};
    Player* all[3] = {&host, &c1, &c2};

    // Every App one frame of virtual time after another while the relay answers on the real clock;
    // bounded in real time.
    bool StepAll(const std::function<bool()>& done, double seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            for (Player* p : all) p->sdk.app->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    bool Everywhere(const std::function<bool(Player&)>& holds) const {
        for (Player* p : all)
            if (!holds(*p)) return false;
        return true;
    }
};

TEST_F(RelayMatch, HostAndTwoClientsRunTheFrameworkThroughTheRelay) {
    const services::Allocation allocation = host.sdk.Await(host.sdk.relay.CreateAllocation(2));
    const std::string code = host.sdk.Await(host.sdk.relay.GetJoinCode(allocation.allocationId));
    host.relay().SetHostRelayData(allocation.relayServer.host, allocation.relayServer.port,
                                  allocation.allocationIdBytes, allocation.key, allocation.connectionData);
    ASSERT_TRUE(host.nm().StartHost());
    ASSERT_TRUE(StepAll([&] { return host.relay().IsBound(); }));
    std::uint64_t nextId = 1;
    for (Player* c : {&c1, &c2}) {
        const services::JoinAllocation j = c->sdk.Await(c->sdk.relay.JoinAllocation(code));
        c->relay().SetClientRelayData(j.allocation.relayServer.host, j.allocation.relayServer.port,
                                      j.allocation.allocationIdBytes, j.allocation.key,
                                      j.allocation.connectionData, j.hostConnectionData);
        ASSERT_TRUE(c->nm().StartClient());
        ASSERT_TRUE(StepAll([&] { return c->nm().IsConnectedClient(); }));
        EXPECT_EQ(c->nm().LocalClientId(), nextId++);
    }

    // Every peer knows all three players, each with its tank, owned by its client.
    ASSERT_TRUE(StepAll([&] {
        return Everywhere([](Player& p) {
            return p.nm().ConnectedClientsIds() == Ids{0, 1, 2} && p.PlayerProbe(0) && p.PlayerProbe(1) &&
                   p.PlayerProbe(2);
        });
    }));
    for (Player* p : all)
        for (std::uint64_t id : {0, 1, 2}) {
            const NetworkObject& tank = *p->PlayerProbe(id)->GetNetworkObject();
            EXPECT_EQ(tank.OwnerClientId(), id) << p->sdk.app->config().name;
            EXPECT_TRUE(tank.IsPlayerObject()) << p->sdk.app->config().name;
        }

    // An owner's write goes by the host to the other client.
    c1.PlayerProbe(1)->count.SetValue(8);
    ASSERT_TRUE(
        StepAll([&] { return Everywhere([](Player& p) { return p.PlayerProbe(1)->count.Value() == 8; }); }));
    EXPECT_EQ(c2.journal().Count("Tank(Clone): count 0->8"), 1);

    // A server call runs on the host with the id of the client that made it.
    c2.PlayerProbe(2)->OwnerOnlyServerRpc(1.5f, -2);
    ASSERT_TRUE(StepAll([&] { return host.journal().Count("Tank(Clone): owner-only 1.5,-2 from 2") == 1; }));

    // A client call from the host runs on both clients.
    host.PlayerProbe(0)->EchoClientRpc({1, 2, 3}, 0.5, 7);
    ASSERT_TRUE(StepAll([&] {
        return c1.journal().Count("Tank(Clone): echo 1,2,3 0.5 7") == 1 &&
               c2.journal().Count("Tank(Clone): echo 1,2,3 0.5 7") == 1;
    }));

    // A network scene load: both clients follow, with the placed object spawned before its first frame.
    ASSERT_EQ(host.nm().SceneManager().LoadScene("Arena"), SceneLoadResult::Started);
    ASSERT_TRUE(StepAll([&] {
        return Everywhere([](Player& p) {
            return p.SpawnedProbe("Referee") && p.journal().Count("Referee: start spawned=1") == 1;
        });
    }));
    for (Player* c : {&c1, &c2}) {
        EXPECT_EQ(c->sdk.app->activeSceneName(), "Arena");
        EXPECT_NE(c->PlayerProbe(c->nm().LocalClientId()), nullptr) << "the tanks outlive the load";
    }

    // Traffic the framework cannot read, from past c2's own framework: the host cuts c2 off, and the
    // relay with it.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(c2.relay().Send(kServerPeer, Channel::ReliableOrdered, std::vector<std::uint8_t>{0xEE}),
                  SendResult::Sent);
    ASSERT_TRUE(StepAll([&] {
        return host.gone == Ids{2} && c2.gone == Ids{2} && c1.nm().ConnectedClientsIds() == Ids{0, 1} &&
               std::regex_search(daemon.Log(), std::regex(R"(relay: client 2 \(\S+\) dropped by its host)"));
    })) << daemon.Log();
    EXPECT_TRUE(host.sdk.log->Contains(LogLevel::Error,
                                       "Disconnecting client 2: it keeps sending malformed messages"));
    EXPECT_FALSE(c2.nm().IsListening());
    EXPECT_EQ(c2.relay().State(), TransportState::Stopped);
    EXPECT_EQ(host.PlayerProbe(2), nullptr);

    // A client that leaves is reported on the host with its id.
    c1.nm().Shutdown();
    ASSERT_TRUE(StepAll([&] { return host.gone == Ids{2, 1}; }));
    EXPECT_EQ(c1.gone, Ids{1});
    EXPECT_EQ(host.nm().ConnectedClientsIds(), Ids{0});
    EXPECT_EQ(host.relay().State(), TransportState::Listening) << "the host stays for others";
}

}  // namespace
}  // namespace ta::net::test
