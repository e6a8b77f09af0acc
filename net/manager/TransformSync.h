#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "net/wire/Messages.h"

namespace ta::net {

class NetworkSession;
class NetworkTransform;

// The session's spawned NetworkTransforms: the owner's samples go out at the tick; the host
// takes a client's samples for the objects that client owns and passes them on to the others.
class TransformSync {
public:
    explicit TransformSync(NetworkSession& session) : session_(session) {}

    void Add(NetworkTransform& t);
    void Remove(NetworkTransform& t);
    void Clear() { transforms_.clear(); }

    void SendOwned(double networkTime);
    void OnFromClient(std::uint64_t sender, const TransformUpdate& update);
    void OnFromServer(const TransformUpdate& update);
    void Follow(double dt);

private:
    NetworkTransform* Target(const TransformUpdate& update, std::uint64_t* owner);

    NetworkSession& session_;
    std::vector<Ref<NetworkTransform>> transforms_;
};

}  // namespace ta::net
