#pragma once
#include <chrono>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkSession.h"
#include "net/manager/NetworkTransport.h"
#include "net/objects/NetworkObject.h"
#include "net/sync/NetworkTransform.h"
#include "net/transport/EnetTransport.h"
#include "net/transport/LoopbackTransport.h"
#include "net/wire/MessageCodec.h"
#include "tests/net/support/CountingTransport.h"
#include "tests/net/support/Probe.h"
#include "tests/support/TestApp.h"

namespace ta::net::test {

struct Peer {
    std::unique_ptr<App> app;
    std::shared_ptr<CaptureSink> log;

    NetworkManager& nm() const { return *app->Find("NetworkManager")->GetComponent<NetworkManager>(); }
    Journal& journal() const { return app->Get<Journal>(); }
    // The first spawned probe on an object of this name.
    Probe* ProbeNamed(const std::string& name) const {
        for (Probe* p : app->FindObjectsOfType<Probe>(true))
            if (p->gameObject().name == name && p->IsSpawned()) return p;
        return nullptr;
    }
    Probe* ProbeWithId(std::uint64_t networkId) const {
        for (Probe* p : app->FindObjectsOfType<Probe>(true))
            if (p->IsSpawned() && p->NetworkObjectId() == networkId) return p;
        return nullptr;
    }
    int SpawnedCount() const {
        int n = 0;
        for (NetworkObject* o : app->FindObjectsOfType<NetworkObject>(true)) n += o->IsSpawned();
        return n;
    }
};

// The scenes and templates every peer of a test registers, built the same way on each:
//  "Lobby": the object "NetworkManager" with a loopback transport and the manager;
//  "Arena": placed networked objects "Referee" and "Scoreboard" (with probes), and a plain "Floor";
//  "Arena2": one placed object "Referee";
//  templates "Tank" (player: probe, NetworkTransform, child "Turret" with its own NetworkTransform),
//  "Barrier" (probe) and "Stray" (a NetworkObject not registered with the manager).
struct WorldOptions {
    int clients = 2;
    NetworkSimulatorConfig simulator;  // for every peer's outgoing packets
    NetworkLogLevel logLevel = NetworkLogLevel::Normal;
    bool playerTemplate = true;
    std::string protocolExtra;  // a template only some builds register (protocol mismatch)
    // The network classes c1 declares instead of the others' Probe (another build); declaring
    // none leaves the probes undeclared there.
    std::function<void(NetworkManager&)> c1Classes;
    // ENet on 127.0.0.1 (the host on a port the system picks) instead of the loopback transport;
    // real sockets need real time, so each frame then also sleeps a little.
    bool enet = false;
    std::chrono::microseconds frameSleep{0};
};

class NetWorld {
public:
    explicit NetWorld(WorldOptions options = {}) : options_(std::move(options)), hub_(std::make_shared<LoopbackHub>()) {
        peers_.push_back(MakePeer("host", 1, options_.simulator));
        for (int i = 1; i <= options_.clients; ++i) {
            NetworkSimulatorConfig sim = options_.simulator;
            sim.seed = options_.simulator.seed + static_cast<std::uint64_t>(i) * 7919;
            peers_.push_back(MakePeer("c" + std::to_string(i), static_cast<std::uint64_t>(i + 1), sim));
        }
    }

    Peer& host() { return peers_[0]; }
    Peer& client(int i) { return peers_[static_cast<std::size_t>(i)]; }
    std::vector<Peer>& peers() { return peers_; }

    // Every App, the host first, the same virtual time, frame by frame.
    void Step(double seconds, double dt = 1.0 / 60) {
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int f = 0; f < frames; ++f) {
            for (auto& p : peers_) p.app->Step(dt);
            if (options_.frameSleep.count() > 0) std::this_thread::sleep_for(options_.frameSleep);
        }
    }
    bool StepUntil(const std::function<bool()>& done, double maxSeconds = 5, double dt = 1.0 / 60) {
        for (double t = 0; t < maxSeconds; t += dt) {
            if (done()) return true;
            Step(dt, dt);
        }
        return done();
    }

    bool StartHost() { return host().nm().StartHost(); }
    // Starts the client and steps until the host approved it.
    bool Join(int i) {
        if (options_.enet) PointAtHost(client(i));
        if (!client(i).nm().StartClient()) return false;
        return StepUntil([&] { return client(i).nm().IsConnectedClient(); });
    }
    bool JoinAll() {
        for (int i = 1; i <= options_.clients; ++i)
            if (!Join(i)) return false;
        return true;
    }

    LoopbackHub& hub() { return *hub_; }
    const std::shared_ptr<LoopbackHub>& sharedHub() const { return hub_; }
    // Raw bytes past every check of the sender's own framework: from a client to the host, or
    // from the host to one client.
    void Inject(Peer& from, std::span<const std::uint8_t> packet, Channel channel = Channel::ReliableOrdered) {
        TransportOf(from).Send(kServerPeer, channel, packet);
    }
    void InjectFromHost(std::uint64_t clientId, std::span<const std::uint8_t> packet,
                        Channel channel = Channel::ReliableOrdered) {
        const auto peer = host().nm().Session().Host().PeerOf(clientId);
        if (peer) TransportOf(host()).Send(*peer, channel, packet);
    }

    CountingTransport& Traffic(Peer& p) {
        return *p.app->Find("NetworkManager")->GetComponent<TransportComponent>()->As<CountingTransport>();
    }
    LoopbackTransport& TransportOf(Peer& p) { return dynamic_cast<LoopbackTransport&>(Traffic(p).Inner()); }
    EnetTransport& EnetOf(Peer& p) { return dynamic_cast<EnetTransport&>(Traffic(p).Inner()); }
    // A client's ENet transport aims at the port the host's system picked.
    void PointAtHost(Peer& p) { EnetOf(p).SetEndpoint("127.0.0.1", EnetOf(host()).BoundPort()); }

private:
    static void BuildProbeObject(GameObject& go) {
        go.AddComponent<NetworkObject>();
        go.AddComponent<Probe>();
    }

    Peer MakePeer(const std::string& name, std::uint64_t seed, const NetworkSimulatorConfig& sim) {
        Peer p{ta::test::MakeApp(name, seed), nullptr};
        p.log = ta::test::Capture(*p.app);
        App& app = *p.app;
        const Prefab& tank = app.RegisterPrefab("Tank", [](GameObject& go) {
            BuildProbeObject(go);
            go.AddComponent<NetworkTransform>();
            GameObject& turret = go.app().CreateGameObject("Turret", &go.transform());
            turret.AddComponent<NetworkTransform>();
        });
        const Prefab& barrier = app.RegisterPrefab("Barrier", BuildProbeObject);
        app.RegisterPrefab("Stray", BuildProbeObject);
        const Prefab* extra = options_.protocolExtra.empty() || name != "c1"
                                  ? nullptr
                                  : &app.RegisterPrefab(options_.protocolExtra, BuildProbeObject);
        app.RegisterScene("Lobby", [this, &tank, &barrier, extra, sim, name](App& a) {
            GameObject& go = a.CreateGameObject("NetworkManager");
            std::unique_ptr<ITransport> transport;
            if (options_.enet) {
                EnetConfig config;
                // One thread steps every peer, so a peer that blocks in its shutdown keeps the
                // others from answering ENet's pings meanwhile.
                config.timeout = 3.0;
                config.shutdownTimeout = 0.2;
                transport = std::make_unique<EnetTransport>(config);
            } else {
                LoopbackConfig config;
                config.address = "host";
                config.simulator = sim;
                transport = std::make_unique<LoopbackTransport>(hub_, config);
            }
            go.AddComponent<TransportComponent>(std::make_unique<CountingTransport>(std::move(transport)));
            auto& nm = go.AddComponent<NetworkManager>();
            nm.logLevel = options_.logLevel;
            if (options_.playerTemplate) nm.playerPrefab = &tank;
            nm.AddNetworkPrefab(barrier);
            if (extra != nullptr) nm.AddNetworkPrefab(*extra);
            if (options_.c1Classes && name == "c1") {
                options_.c1Classes(nm);
            } else {
                nm.AddNetworkClass<Probe>();
            }
        });
        app.RegisterScene("Arena", [](App& a) {
            BuildProbeObject(a.CreateGameObject("Referee"));
            a.CreateGameObject("Floor");
            BuildProbeObject(a.CreateGameObject("Scoreboard"));
        });
        app.RegisterScene("Arena2", [](App& a) { BuildProbeObject(a.CreateGameObject("Referee")); });
        app.LoadSceneNow("Lobby");
        return p;
    }

    WorldOptions options_;
    std::shared_ptr<LoopbackHub> hub_;
    std::vector<Peer> peers_;
};

}  // namespace ta::net::test

namespace ta::net::test {

inline Probe& PlayerProbe(Peer& p, std::uint64_t clientId) {
    return *p.nm().ConnectedClients().at(clientId).playerObject->gameObject().GetComponent<Probe>();
}

// Host: an instance of the template, spawned.
inline Probe& SpawnFromTemplate(Peer& host, const std::string& name, Vector3 position = {1, 2, 0}) {
    App& app = *host.app;
    GameObject& go = app.Instantiate(*app.FindPrefab(name), position, Quaternion::identity());
    go.GetComponent<NetworkObject>()->Spawn();
    return *go.GetComponent<Probe>();
}

inline std::vector<std::uint8_t> Packet(const Message& m) {
    ByteWriter w;
    EncodeMessage(m, w);
    return w.Release();
}

}  // namespace ta::net::test
