#pragma once

// Request and answer bodies of the REST API (docs/services-api.md), shared by the
// daemon and the game's SDK. Binary fields are Bytes here and base64 in JSON.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/protocol/Bytes.h"

namespace ta::services {

constexpr std::uint16_t kDefaultHttpPort = 7780;
constexpr std::uint16_t kDefaultRelayPort = 7781;

// A body that is not JSON, not an object, or lacks a field or has one of the wrong type.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SignInAnswer {
    std::string playerId;
    std::string sessionToken;
    std::string playerName;
};

struct PlayerAnswer {
    std::string playerId;
    std::string playerName;
};

struct NameRequest {
    std::string name;
};

struct NameAnswer {
    std::string playerName;
};

struct AllocationRequest {
    std::int32_t maxConnections = 0;
    std::optional<std::string> region;
};

struct RelayServer {
    std::string host;  // IPv4, dotted
    std::uint16_t port = 0;
};

struct Allocation {
    std::string allocationId;
    RelayServer relayServer;
    Bytes allocationIdBytes;
    Bytes key;
    Bytes connectionData;
};

struct JoinCodeAnswer {
    std::string joinCode;
};

struct JoinRequest {
    std::string joinCode;
};

struct JoinAllocation {
    Allocation allocation;  // flattened into the same JSON object
    Bytes hostConnectionData;
};

struct LobbyCreateRequest {
    std::string name;
    std::int32_t maxPlayers = 0;
    bool isPrivate = false;
};

struct LobbyPlayer {
    std::string id;
};

struct Lobby {
    std::string id;
    std::string name;
    std::int32_t maxPlayers = 0;
    bool isPrivate = false;
    std::string hostId;
    std::vector<LobbyPlayer> players;
    std::string created;        // ISO 8601, UTC
    std::string lastHeartbeat;  // ISO 8601, UTC
};

struct LobbyList {
    std::vector<Lobby> results;
};

struct ErrorAnswer {
    std::string error;  // a kind such as "not_found"
    std::string message;
};

std::string ToJson(const SignInAnswer& v);
std::string ToJson(const PlayerAnswer& v);
std::string ToJson(const NameRequest& v);
std::string ToJson(const NameAnswer& v);
std::string ToJson(const AllocationRequest& v);
std::string ToJson(const Allocation& v);
std::string ToJson(const JoinCodeAnswer& v);
std::string ToJson(const JoinRequest& v);
std::string ToJson(const JoinAllocation& v);
std::string ToJson(const LobbyCreateRequest& v);
std::string ToJson(const Lobby& v);
std::string ToJson(const LobbyList& v);
std::string ToJson(const ErrorAnswer& v);

// Each throws ProtocolError with a message fit for a 400 answer.
void FromJson(std::string_view text, SignInAnswer& out);
void FromJson(std::string_view text, PlayerAnswer& out);
void FromJson(std::string_view text, NameRequest& out);
void FromJson(std::string_view text, NameAnswer& out);
void FromJson(std::string_view text, AllocationRequest& out);
void FromJson(std::string_view text, Allocation& out);
void FromJson(std::string_view text, JoinCodeAnswer& out);
void FromJson(std::string_view text, JoinRequest& out);
void FromJson(std::string_view text, JoinAllocation& out);
void FromJson(std::string_view text, LobbyCreateRequest& out);
void FromJson(std::string_view text, Lobby& out);
void FromJson(std::string_view text, LobbyList& out);
void FromJson(std::string_view text, ErrorAnswer& out);

template <class T>
T FromJson(std::string_view text) {
    T out{};
    FromJson(text, out);
    return out;
}

}  // namespace ta::services
