#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace ta::net {

class NetworkObject;

// The state a Spawn message carries: for each networked behaviour of the object, in index
// order, a check of its type name and then its variables' values and its own extra state:
//
//   packed behaviourCount
//   per behaviour: u32 StableHash(type name), packed variableCount,
//                  per variable: packed n + n bytes (0 bytes: the recipient may not read it),
//                  packed n + n bytes of extra state (a NetworkTransform's pose)
//   a behaviour that the host destroyed while the object stayed spawned: u32 0, packed 0, packed 0
//
// Reading is all or nothing: the whole block is checked before any value is taken over, and
// values are taken silently (a spawn raises no change events).
class SpawnState {
public:
    static std::vector<std::uint8_t> Write(const NetworkObject& object, std::uint64_t recipient);
    static bool Read(NetworkObject& object, std::span<const std::uint8_t> state);

private:
    static bool Walk(NetworkObject& object, std::span<const std::uint8_t> state, bool apply);
};

}  // namespace ta::net
