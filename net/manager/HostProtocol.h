#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "net/manager/StrikeCounter.h"
#include "net/transport/Transport.h"
#include "net/wire/Messages.h"

namespace ta::net {

class NetworkSession;

// The host's side of the connections: the handshake, the table of peers and their client ids,
// and the checks on everything a client sends before it reaches an object.
//
//   transport connected -> pending --ConnectionRequest ok--> connected (client id assigned)
//                              |  \--wrong version/hash--> refused and closed
//                              \--no request in time--> closed
//   connected --transport disconnected--> gone: its objects despawned, the others told,
//                                          OnClientDisconnectCallback(id)
class HostProtocol {
public:
    explicit HostProtocol(NetworkSession& session) : session_(session) {}

    void OnConnected(PeerId peer);
    void OnDisconnected(PeerId peer, DisconnectReason reason);
    void OnData(PeerId peer, std::span<const std::uint8_t> bytes);
    void CheckTimeouts();
    void Reset();

    std::optional<PeerId> PeerOf(std::uint64_t clientId) const;
    // Connected clients other than the host, by id.
    std::vector<std::uint64_t> RemoteClients() const;
    // The same with their peers, without a copy (a send to each walks it).
    const std::map<std::uint64_t, PeerId>& RemotePeers() const { return byClient_; }
    void Strike(PeerId peer, std::string_view why);

private:
    struct Peer {
        bool approved = false;
        bool closing = false;
        std::uint64_t clientId = 0;
        double since = 0;
        StrikeCounter strikes;
    };

    void Close(PeerId peer, Peer& p, std::optional<CloseReason> reason);
    void Approve(PeerId peer, Peer& p, const ConnectionRequest& request);
    void Handle(PeerId peer, Peer& p, const Message& m);
    void OnVariable(std::uint64_t sender, const VariableUpdate& update);
    void OnCall(std::uint64_t sender, const RemoteCallView& call);
    // The peer is gone: out of the tables, and if it was a client, its departure is handled.
    void Forget(PeerId peer);
    void ClientLeft(std::uint64_t clientId);

    NetworkSession& session_;
    std::map<PeerId, Peer> peers_;
    std::map<std::uint64_t, PeerId> byClient_;
    std::uint64_t nextClientId_ = 1;
};

}  // namespace ta::net
