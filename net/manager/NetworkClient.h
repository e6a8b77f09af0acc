#pragma once
#include <cstdint>

#include "engine/core/Object.h"
#include "net/objects/NetworkObject.h"

namespace ta::net {

// A connected client as every peer lists it.
struct NetworkClient {
    std::uint64_t clientId = 0;
    // Its player object; empty before the first one is spawned and once it is gone.
    Ref<NetworkObject> playerObject;
};

}  // namespace ta::net
