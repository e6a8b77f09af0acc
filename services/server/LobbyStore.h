#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/server/Clock.h"

namespace ta::services {

struct LobbySettings {
    Duration expiry{30'000};       // without a heartbeat for this long: no longer listed
    Duration deleteAfter{60'000};  // without a heartbeat for this long: gone
    // Lobbies one player may host at once, gone ones not counted. At least two: a host may create
    // its next lobby before it deletes the last.
    std::size_t maxPerHost = 2;
};

struct LobbyRecord {
    std::string id;
    std::string name;
    std::int32_t maxPlayers = 0;
    bool isPrivate = false;
    std::string hostId;
    std::vector<std::string> players;  // the host first, then in order of joining
    TimePoint created;
    TimePoint lastHeartbeat;
};

enum class LobbyStatus { Ok, NotFound, Forbidden, Full, NotMember };

// Lobbies live in memory only. Every call takes the time, so expiry is exact
// whatever the sweep does. Thread-safe.
class LobbyStore {
public:
    explicit LobbyStore(LobbySettings settings) : settings_(settings) {}

    // Name and capacity are checked by the caller. Nothing when the host has as many lobbies as it may.
    std::optional<LobbyRecord> Create(std::string_view hostId, std::string_view name, std::int32_t maxPlayers,
                       bool isPrivate, TimePoint now);
    // Public, still heartbeating lobbies, newest first; full ones too.
    std::vector<LobbyRecord> Query(std::size_t count, TimePoint now);
    LobbyStatus Get(std::string_view id, TimePoint now, LobbyRecord& out);
    LobbyStatus Heartbeat(std::string_view id, std::string_view playerId, TimePoint now);
    // Joining again as a member answers the lobby unchanged.
    LobbyStatus Join(std::string_view id, std::string_view playerId, TimePoint now, LobbyRecord& out);
    // By the player itself or the lobby's host. The host leaving ends the lobby,
    // since nobody else may heartbeat it.
    LobbyStatus RemovePlayer(std::string_view id, std::string_view callerId, std::string_view playerId,
                             TimePoint now);
    LobbyStatus Delete(std::string_view id, std::string_view callerId, TimePoint now);

    std::size_t Size();
    std::size_t MaxPerHost() const { return std::max<std::size_t>(2, settings_.maxPerHost); }

private:
    struct Entry {
        LobbyRecord record;
        std::uint64_t order = 0;
    };

    Entry* FindLive(std::string_view id, TimePoint now);
    void Erase(const std::string& id);
    void SweepIfDue(TimePoint now);
    bool Listed(const LobbyRecord& lobby, TimePoint now) const;
    bool Gone(const LobbyRecord& lobby, TimePoint now) const;

    LobbySettings settings_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> lobbies_;
    std::map<std::uint64_t, std::string> byAge_;  // creation order -> id
    std::unordered_map<std::string, std::vector<std::string>> byHost_;  // host id -> its lobbies' ids
    std::uint64_t nextOrder_ = 0;
    TimePoint nextSweep_{};
};

}  // namespace ta::services
