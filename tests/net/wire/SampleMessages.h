/*
 * Supplies the fixed, named messages that the codec tests loop over and the fuzz corpus test
 * compares with its committed seeds. A name is also a seed's file name, with .bin added, so names
 * must be unique and a renamed sample needs a new file. Changing a value changes the expected
 * bytes, and the seeds then have to be rewritten.
 */
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "net/wire/Messages.h"

namespace ta::net::test {

// One message of every kind with values that exercise each field's encoding (multi-byte
// packed ints, negatives, optional fields). Named, so the fuzz corpus can be written from it.
inline std::vector<std::pair<std::string, Message>> SampleMessages() {
    // Several ids sit at the edges of the packed format, which spends four bits on the byte count:
    // 16 is the first value to need two bytes, 4095 the last to fit in two, and 1 << 60 needs
    // nine. The empty variants leave out the payload or body to cover a length of zero.
    return {
        {"connection_request",
         ConnectionRequest{.wireVersion = kWireVersion, .protocolHash = 0x0123456789ABCDEFull}},
        {"connection_approved", ConnectionApproved{.clientId = 16, .serverTime = 12.625}},
        {"disconnect", Disconnect{.reason = CloseReason::ProtocolMismatch}},
        {"spawn", Spawn{.networkId = 4096,
                        .templateId = 0xDEADBEEF,
                        .sceneObjectId = 0,
                        .ownerClientId = 3,
                        .isPlayerObject = true,
                        .destroyWithScene = false,
                        .position = {1.5f, -2.25f, 0},
                        .rotation = {0, 0, 0.7071f, 0.7071f},
                        .state = {1, 0, 0, 0, 100, 7}}},
        {"spawn_in_scene",
         Spawn{.networkId = 2, .templateId = 9, .sceneObjectId = 1ull << 61, .destroyWithScene = true}},
        {"despawn", Despawn{.networkId = 70000, .destroy = true}},
        {"variable_update",
         VariableUpdate{.networkId = 5, .behaviourIndex = 1, .variableIndex = 6, .value = {2, 0, 'o', 'k'}}},
        {"remote_call", RemoteCall{.networkId = 1,
                                   .behaviourIndex = 0,
                                   .callId = 2523973414u,
                                   .payload = {0, 0, 128, 63, 0, 0, 0, 64}}},
        {"remote_call_empty", RemoteCall{.networkId = 1, .behaviourIndex = 0, .callId = 3483013503u}},
        {"scene_load", SceneLoad{.sceneName = "Game", .sceneObjectCount = 3}},
        {"snapshot", Snapshot{.tick = 4100, .ack = 3, .base = 2, .body = {0x5B, 0x01}}},
        {"snapshot_empty", Snapshot{.tick = 7}},
        {"time_sync_ping", TimeSyncPing{.clientTime = 3.25}},
        {"time_sync_pong", TimeSyncPong{.clientTime = 3.25, .serverTime = 100.125}},
        {"client_connected", ClientConnected{.clientId = 4095}},
        {"client_disconnected", ClientDisconnected{.clientId = 1ull << 60}},
    };
}

}  // namespace ta::net::test
