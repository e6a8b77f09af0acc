#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "services/server/Clock.h"
#include "services/server/LruCache.h"
#include "services/server/Sqlite.h"

namespace ta::services {

constexpr std::size_t kPlayerIdLength = 28;
constexpr std::size_t kSessionTokenBytes = 32;

struct Player {
    std::string id;
    std::string name;
};

struct NewSession {
    Player player;
    std::string token;  // handed out once; only its SHA-256 is kept
};

// Players, their names and their sessions, in SQLite so they outlive a restart.
// Thread-safe.
class PlayerStore {
public:
    // ":memory:" keeps everything in memory only. Each cache holds at most cacheEntries.
    explicit PlayerStore(const std::string& path, std::size_t cacheEntries = kDefaultCacheEntries);
    static constexpr std::size_t kDefaultCacheEntries = 10'000;

    NewSession CreateAnonymous(TimePoint now);
    std::optional<Player> FindBySessionToken(std::string_view token);
    std::optional<Player> Find(std::string_view playerId);
    // Stores the name in the service's form and answers that form. The name is checked already.
    std::string SetName(std::string_view playerId, std::string_view name);
    // Entries in the session cache and the name cache together.
    std::size_t CachedEntries();

private:
    std::optional<Player> FindLocked(std::string_view playerId);

    std::mutex mutex_;
    SqliteDatabase db_;
    SqliteStatement insertPlayer_;
    SqliteStatement insertSession_;
    SqliteStatement findSession_;
    SqliteStatement findPlayer_;
    SqliteStatement updateName_;
    // Sessions are never revoked and every write goes through this store, so what was
    // read once stays true: this spares the database two lookups on every request. The
    // players seen least recently are forgotten first, so a flood of sign-ins costs no memory.
    LruCache<std::string> sessionCache_;  // token hash -> player id
    LruCache<std::string> nameCache_;     // player id -> name
};

}  // namespace ta::services
