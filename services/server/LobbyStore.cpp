/*
 * Keeps lobbies in memory, with one mutex around three tables: the records by id, the ids by
 * creation order and the ids by host. Create and Erase are where entries enter and leave, and they
 * change all three together. Time comes in as `now` with each call; there is no timer, so stale
 * lobbies go when a lookup meets them or when Create, Query or Get finds a sweep due.
 */
#include "services/server/LobbyStore.h"

#include <algorithm>

#include "services/server/Random.h"

namespace ta::services {
namespace {

constexpr std::size_t kLobbyIdLength = 22;
constexpr Duration kSweepInterval{1000};

}  // namespace

// Being unlisted is not being gone. With an expiry of 30 and a deleteAfter of 60, a public lobby
// silent for 40 is missing from Query but can still be fetched, joined and revived by a heartbeat.
bool LobbyStore::Listed(const LobbyRecord& lobby, TimePoint now) const {
    return !lobby.isPrivate && now - lobby.lastHeartbeat < settings_.expiry;
}

bool LobbyStore::Gone(const LobbyRecord& lobby, TimePoint now) const {
    // The larger of the two, so a deleteAfter shorter than the expiry cannot remove a lobby that
    // is still listed.
    return now - lobby.lastHeartbeat >= std::max(settings_.expiry, settings_.deleteAfter);
}

std::optional<LobbyRecord> LobbyStore::Create(std::string_view hostId, std::string_view name,
                                              std::int32_t maxPlayers, bool isPrivate, TimePoint now) {
    LobbyRecord lobby{.id = RandomString(kAlphanumeric, kLobbyIdLength),
                      .name = std::string(name),
                      .maxPlayers = maxPlayers,
                      .isPrivate = isPrivate,
                      .hostId = std::string(hostId),
                      .players = {std::string(hostId)},
                      .created = now,
                      .lastHeartbeat = now};
    std::lock_guard lock(mutex_);
    SweepIfDue(now);
    if (const auto mine = byHost_.find(lobby.hostId); mine != byHost_.end()) {
        // Gone lobbies that no sweep has reached yet do not count.
        const std::vector<std::string> ids = mine->second;
        std::size_t live = 0;
        for (const auto& id : ids) live += FindLive(id, now) ? 1 : 0;
        if (live >= MaxPerHost()) return std::nullopt;
    }
    // A counter rather than the creation time, so lobbies created at the same instant still have
    // distinct keys.
    const std::uint64_t order = nextOrder_++;
    byAge_.emplace(order, lobby.id);
    byHost_[lobby.hostId].push_back(lobby.id);
    lobbies_.emplace(lobby.id, Entry{lobby, order});
    return lobby;
}

std::vector<LobbyRecord> LobbyStore::Query(std::size_t count, TimePoint now) {
    std::lock_guard lock(mutex_);
    SweepIfDue(now);
    std::vector<LobbyRecord> out;
    // Walks from newest to oldest. Unlisted lobbies are skipped without counting towards `count`.
    for (auto it = byAge_.rbegin(); it != byAge_.rend() && out.size() < count; ++it) {
        const LobbyRecord& lobby = lobbies_.at(it->second).record;
        if (Listed(lobby, now)) out.push_back(lobby);
    }
    return out;
}

LobbyStatus LobbyStore::Get(std::string_view id, TimePoint now, LobbyRecord& out) {
    std::lock_guard lock(mutex_);
    SweepIfDue(now);
    Entry* entry = FindLive(id, now);
    if (!entry) return LobbyStatus::NotFound;
    // `out` is written only on success.
    out = entry->record;
    return LobbyStatus::Ok;
}

LobbyStatus LobbyStore::Heartbeat(std::string_view id, std::string_view playerId, TimePoint now) {
    std::lock_guard lock(mutex_);
    Entry* entry = FindLive(id, now);
    if (!entry) return LobbyStatus::NotFound;
    if (entry->record.hostId != playerId) return LobbyStatus::Forbidden;
    // Threads may get the lock in another order than they took their times; max keeps an older
    // `now` from moving the heartbeat back.
    entry->record.lastHeartbeat = std::max(entry->record.lastHeartbeat, now);
    return LobbyStatus::Ok;
}

LobbyStatus LobbyStore::Join(std::string_view id, std::string_view playerId, TimePoint now,
                             LobbyRecord& out) {
    std::lock_guard lock(mutex_);
    Entry* entry = FindLive(id, now);
    if (!entry) return LobbyStatus::NotFound;
    auto& players = entry->record.players;
    // Joining again succeeds without a second entry, even when the lobby is full.
    if (std::find(players.begin(), players.end(), playerId) == players.end()) {
        if (players.size() >= static_cast<std::size_t>(entry->record.maxPlayers)) return LobbyStatus::Full;
        players.emplace_back(playerId);
    }
    out = entry->record;
    return LobbyStatus::Ok;
}

LobbyStatus LobbyStore::RemovePlayer(std::string_view id, std::string_view callerId,
                                     std::string_view playerId, TimePoint now) {
    std::lock_guard lock(mutex_);
    Entry* entry = FindLive(id, now);
    if (!entry) return LobbyStatus::NotFound;
    LobbyRecord& lobby = entry->record;
    // Players may remove themselves, and the host may remove anyone.
    if (callerId != playerId && callerId != lobby.hostId) return LobbyStatus::Forbidden;
    const auto it = std::find(lobby.players.begin(), lobby.players.end(), playerId);
    if (it == lobby.players.end()) return LobbyStatus::NotMember;
    if (playerId == lobby.hostId) {
        // The host leaving ends the lobby for everybody. `lobby` refers to the erased record
        // afterwards and must not be used.
        Erase(lobby.id);
    } else {
        lobby.players.erase(it);
    }
    return LobbyStatus::Ok;
}

LobbyStatus LobbyStore::Delete(std::string_view id, std::string_view callerId, TimePoint now) {
    std::lock_guard lock(mutex_);
    Entry* entry = FindLive(id, now);
    if (!entry) return LobbyStatus::NotFound;
    if (entry->record.hostId != callerId) return LobbyStatus::Forbidden;
    Erase(entry->record.id);
    return LobbyStatus::Ok;
}

std::size_t LobbyStore::Size() {
    std::lock_guard lock(mutex_);
    // Counts what is stored, including private lobbies and gone ones not yet erased.
    return lobbies_.size();
}

// Call with mutex_ held. The pointer is good only until that lobby is erased or the lock is
// released.
LobbyStore::Entry* LobbyStore::FindLive(std::string_view id, TimePoint now) {
    const auto it = lobbies_.find(std::string(id));
    if (it == lobbies_.end()) return nullptr;
    if (Gone(it->second.record, now)) {
        Erase(it->first);
        return nullptr;
    }
    return &it->second;
}

void LobbyStore::Erase(const std::string& id) {
    const auto it = lobbies_.find(id);
    if (it == lobbies_.end()) return;
    byAge_.erase(it->second.order);
    if (const auto mine = byHost_.find(it->second.record.hostId); mine != byHost_.end()) {
        std::erase(mine->second, id);
        if (mine->second.empty()) byHost_.erase(mine);
    }
    // Must stay last: callers pass an `id` that lives inside this very entry, and it is still
    // needed above.
    lobbies_.erase(it);
}

void LobbyStore::SweepIfDue(TimePoint now) {
    if (now < nextSweep_) return;
    nextSweep_ = now + kSweepInterval;
    // Collected first, because Erase would invalidate the iterator of a loop over lobbies_.
    std::vector<std::string> gone;
    for (const auto& [id, entry] : lobbies_)
        if (Gone(entry.record, now)) gone.push_back(id);
    for (const auto& id : gone) Erase(id);
}

}  // namespace ta::services
