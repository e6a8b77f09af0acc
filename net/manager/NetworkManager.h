#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/Signal.h"
#include "net/manager/NetworkClient.h"
#include "net/manager/NetworkLog.h"
#include "net/manager/NetworkSceneManager.h"
#include "net/objects/NetworkClassTable.h"

namespace ta::net {

class NetworkSession;
class NetworkTransport;
enum class SessionMode : std::uint8_t;

// The networked-object framework's manager: a component of the scene object "NetworkManager",
// beside the transport component it starts on. Host mode is the match's mode: the host is the
// server and client 0 at once.
class NetworkManager final : public Component {
public:
    NetworkManager();
    ~NetworkManager() override;

    // The current App's manager: the first one that woke and is still alive.
    static NetworkManager* Singleton();

    // Configuration, set in the scene before a start.
    // Spawned as each client's player object when it connects (the host's own at the start).
    const Prefab* playerPrefab = nullptr;
    // The templates that may be spawned; the player template counts without being listed.
    std::vector<const Prefab*> networkPrefabs;
    // Transform snapshots per second. 20: with three ticks of interpolation delay (150 ms) a
    // remote tank bridges two lost snapshots in a row and stays on its owner's path, and eight
    // moving tanks cost a client under 2 KB/s with headers (30 would spend half of that again on
    // UDP and ENet headers alone).
    std::uint32_t tickRate = 20;
    NetworkLogLevel logLevel = NetworkLogLevel::Normal;
    // Empty: the first NetworkTransport component on this object.
    NetworkTransport* networkTransport = nullptr;
    // The manager's object moves to the persistent scene when a session starts, so that the
    // session outlives the scene loads it drives.
    bool dontDestroy = true;
    // Seconds a connection may take from the transport's connect to the end of the handshake.
    double connectionTimeout = 10;

    void AddNetworkPrefab(const Prefab& prefab);

    // The build's networked classes: the protocol hash covers each one's type name, variables
    // (name, encoding, permissions, order) and calls (name, id, direction, ownership, field
    // encodings), so that builds whose tables differ refuse each other at the handshake. A
    // networked class that is spawned without being declared here while others are logs a
    // warning once (its tables are not in the hash).
    std::vector<NetworkClassTable> networkClasses;
    // Declares class T from an instance of its own that is attached to no object (see
    // DescribeNetworkClass); T's registration errors are logged. A second declaration of a
    // type name replaces the first.
    template <class T>
    void AddNetworkClass() {
        AddNetworkClass(DescribeNetworkClass<T>());
    }
    void AddNetworkClass(NetworkClassTable table);
    bool DeclaresNetworkClass(std::string_view typeName) const;

    // False, with an error log, when the framework runs already or the transport cannot start.
    bool StartHost();
    bool StartServer();
    // True once the connection is on its way; a failure later is reported by
    // OnClientDisconnectCallback with client id 0.
    bool StartClient();
    // Sends what is queued (and a goodbye), closes the connections, despawns everything and
    // destroys what was made from templates. A client reports its own disconnection.
    void Shutdown();

    bool IsListening() const;
    bool IsServer() const;
    bool IsClient() const;
    bool IsHost() const;
    // A client whose connection the host has approved (the host always).
    bool IsConnectedClient() const;
    std::uint64_t LocalClientId() const;

    // Every connected client with its player object, by id, on every peer.
    const std::map<std::uint64_t, NetworkClient>& ConnectedClients() const;
    std::vector<std::uint64_t> ConnectedClientsIds() const;
    // This peer's entry (an empty one before the host approved it).
    const NetworkClient& LocalClient() const;

    NetworkSceneManager& SceneManager();

    // The network clock, in seconds since the host started: the host's own clock, and on a
    // client its estimate of the host's clock now. Both names read the same clock.
    double LocalTime() const;
    double ServerTime() const;

    // Host: each client once its connection is approved (and client 0 at the start).
    // Client: its own id once approved.
    Signal<std::uint64_t> OnClientConnectedCallback;
    // Host: each client that leaves, with its id. Client: once when its own connection ends or
    // fails or it shuts down, with its own id (0 until the host had assigned one).
    Signal<std::uint64_t> OnClientDisconnectCallback;

    void Awake() override;
    void OnDestroy() override;

    // The loop's face.
    NetworkSession& Session() const { return *session_; }

private:
    bool Begin(SessionMode mode);

    std::unique_ptr<NetworkSession> session_;
    NetworkClient noClient_;
};

}  // namespace ta::net
