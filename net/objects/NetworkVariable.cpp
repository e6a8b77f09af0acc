/*
 * Decides who may write or receive a networked variable and reports accepted writes to the
 * session. A write passes AllowWrite first, then stores its value and calls Written. Until the
 * object is spawned and the manager is listening, writes stay local: they are allowed and nothing
 * is reported.
 */
#include "net/objects/NetworkVariable.h"

#include <string>

#include "engine/core/App.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkSession.h"
#include "net/objects/NetworkBehaviour.h"
#include "net/objects/NetworkObject.h"

namespace ta::net {

const char* WritePermissionName(NetworkVariableWritePermission permission) {
    return permission == NetworkVariableWritePermission::Server ? "server" : "owner";
}

bool NetworkVariableBase::CanWrite() const {
    if (behaviour_ == nullptr || !behaviour_->IsSpawned()) return true;
    const NetworkManager* nm = behaviour_->GetNetworkManager();
    if (nm == nullptr || !nm->IsListening()) return true;
    if (write_ == NetworkVariableWritePermission::Server) return nm->IsServer();
    return behaviour_->OwnerClientId() == nm->LocalClientId();
}

bool NetworkVariableBase::CanClientRead(std::uint64_t clientId) const {
    if (read_ == NetworkVariableReadPermission::Everyone || clientId == kServerClientId) return true;
    // An owner-only variable that is not registered yet has no owner to compare with, so no client
    // but the server's own id may read it.
    return behaviour_ != nullptr && behaviour_->OwnerClientId() == clientId;
}

bool NetworkVariableBase::AllowWrite() const {
    if (CanWrite()) return true;
    // No null checks are needed: CanWrite refuses only after it has found both the behaviour and
    // its manager.
    NetworkSession& s = behaviour_->GetNetworkManager()->Session();
    s.LogError("Client " + std::to_string(s.LocalClientId()) + " may not write " + std::string(behaviour_->TypeName()) +
               "." + name_ + ": it is written by the " + WritePermissionName(write_));
    return false;
}

// Call this after the new value is stored, since the session gets the variable itself and not a
// value.
void NetworkVariableBase::Written() {
    if (behaviour_ == nullptr || !behaviour_->IsSpawned()) return;
    NetworkManager* nm = behaviour_->GetNetworkManager();
    if (nm != nullptr && nm->IsListening()) nm->Session().VariableWritten(*this);
}

}  // namespace ta::net
