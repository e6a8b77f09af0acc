#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>

#include "net/manager/StrikeCounter.h"
#include "net/transport/Transport.h"
#include "net/wire/Messages.h"

namespace ta::net {

class NetworkSession;

// A client's side of its connection to the host:
//
//   started -> transport connected (ConnectionRequest sent) -> approved (client id known)
//   any state --connection ended or failed, or no approval in time--> ended,
//                                         OnClientDisconnectCallback(own id, 0 before approval)
//
// Reliable messages are run in arrival order from a queue, which a network scene load holds
// until the scene is in (see NetworkSceneManager); transform samples and time answers do not wait.
class ClientProtocol {
public:
    explicit ClientProtocol(NetworkSession& session) : session_(session) {}

    void Begin();
    void Reset();
    void OnConnected();
    void OnDisconnected(DisconnectReason reason);
    void OnData(std::span<const std::uint8_t> bytes);
    void CheckTimeout();
    void Drain();
    void Strike(std::string_view why);

    bool Approved() const { return approved_; }
    const std::deque<Message>& Queue() const { return queue_; }

private:
    void Handle(const Message& m);
    void OnApproved(const ConnectionApproved& m);
    void OnVariable(const VariableUpdate& update);
    void OnCall(const RemoteCallView& call);

    NetworkSession& session_;
    bool approved_ = false;
    bool draining_ = false;
    double startedAt_ = 0;
    std::optional<CloseReason> closeReason_;
    // The connection ended while held messages waited for a scene load under way.
    std::optional<DisconnectReason> endedDuringLoad_;
    StrikeCounter strikes_;
    std::deque<Message> queue_;
};

}  // namespace ta::net
