/*
 * Keeps players and sessions in SQLite, with two LRU caches in front of the lookups. A session
 * token is turned into its SHA-256, which leads to a player id, and the id leads to the name; each
 * step asks its cache first and fills it from the database on a miss. The prepared statements and
 * the caches are shared by all callers, so every public method holds mutex_ while it uses them.
 */
#include "services/server/PlayerStore.h"

#include "services/protocol/Base64.h"
#include "services/protocol/Crypto.h"
#include "services/server/PlayerName.h"
#include "services/server/Random.h"

namespace ta::services {
namespace {

// Returns its argument so that it can run inside the constructor's initializer list: preparing a
// statement fails if its table does not exist yet. This relies on db_ being declared before the
// statements.
SqliteDatabase& Migrated(SqliteDatabase& db) {
    // WAL lets readers go on while a name change is written; ":memory:" simply stays "memory".
    db.Execute("PRAGMA journal_mode=WAL");
    db.Execute("PRAGMA synchronous=NORMAL");
    // SQLite applies this setting per connection, so it is set on each start and not just when the
    // tables are created.
    db.Execute("PRAGMA foreign_keys=ON");
    db.Execute(
        "CREATE TABLE IF NOT EXISTS players("
        " id TEXT PRIMARY KEY,"
        " name TEXT NOT NULL,"
        " created_ms INTEGER NOT NULL)");
    db.Execute(
        "CREATE TABLE IF NOT EXISTS sessions("
        " token_hash BLOB PRIMARY KEY,"
        " player_id TEXT NOT NULL REFERENCES players(id),"
        " created_ms INTEGER NOT NULL)");
    return db;
}

std::int64_t Millis(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string HashKey(std::string_view token) {
    const Digest d = Sha256(AsBytes(token));
    return std::string(d.begin(), d.end());
}

}  // namespace

PlayerStore::PlayerStore(const std::string& path, std::size_t cacheEntries)
    : db_(path),
      insertPlayer_(Migrated(db_).Prepare("INSERT INTO players(id, name, created_ms) VALUES(?1, ?2, ?3)")),
      insertSession_(
          db_.Prepare("INSERT INTO sessions(token_hash, player_id, created_ms) VALUES(?1, ?2, ?3)")),
      findSession_(db_.Prepare("SELECT player_id FROM sessions WHERE token_hash = ?1")),
      findPlayer_(db_.Prepare("SELECT id, name FROM players WHERE id = ?1")),
      updateName_(db_.Prepare("UPDATE players SET name = ?2 WHERE id = ?1")),
      sessionCache_(cacheEntries),
      nameCache_(cacheEntries) {}

NewSession PlayerStore::CreateAnonymous(TimePoint now) {
    NewSession session;
    session.player.id = RandomString(kAlphanumeric, kPlayerIdLength);
    session.player.name = StoredPlayerName("Player");
    session.token = EncodeBase64Url(RandomBytes(kSessionTokenBytes));
    const Digest hash = Sha256(AsBytes(session.token));

    std::lock_guard lock(mutex_);
    // One transaction covers both inserts, so no player is left without a session. The player goes
    // first because the session row refers to it.
    db_.Execute("BEGIN IMMEDIATE");
    try {
        insertPlayer_.Reset()
            .Bind(1, session.player.id)
            .Bind(2, session.player.name)
            .Bind(3, Millis(now))
            .Step();
        insertSession_.Reset().Bind(1, hash).Bind(2, session.player.id).Bind(3, Millis(now)).Step();
        db_.Execute("COMMIT");
    } catch (...) {
        db_.Execute("ROLLBACK");
        throw;
    }
    // The caches are filled only after the commit, so a failed insert leaves no trace in them.
    sessionCache_.Put(std::string(hash.begin(), hash.end()), session.player.id);
    nameCache_.Put(session.player.id, session.player.name);
    return session;
}

std::optional<Player> PlayerStore::FindBySessionToken(std::string_view token) {
    const std::string key = HashKey(token);
    std::lock_guard lock(mutex_);
    if (const std::string* playerId = sessionCache_.Find(key)) return FindLocked(std::string(*playerId));
    findSession_.Reset().Bind(1, AsBytes(key));
    const bool found = findSession_.Step();
    std::string playerId = found ? findSession_.Text(0) : "";
    // Resetting ends the read, which would otherwise stay open until the statement's next use. The
    // column is copied out beforehand, as its value is gone after the reset.
    findSession_.Reset();
    // Unknown tokens are not cached, so made-up ones cannot push real sessions out.
    if (!found) return std::nullopt;
    sessionCache_.Put(key, playerId);
    return FindLocked(playerId);
}

std::optional<Player> PlayerStore::Find(std::string_view playerId) {
    std::lock_guard lock(mutex_);
    return FindLocked(playerId);
}

// The caller must hold mutex_ already; it is not recursive, so calling Find from inside the class
// would lock it twice.
std::optional<Player> PlayerStore::FindLocked(std::string_view playerId) {
    const std::string id(playerId);
    if (const std::string* name = nameCache_.Find(id)) return Player{id, *name};
    findPlayer_.Reset().Bind(1, playerId);
    const bool found = findPlayer_.Step();
    std::optional<Player> player;
    if (found) player = Player{findPlayer_.Text(0), findPlayer_.Text(1)};
    findPlayer_.Reset();
    if (player) nameCache_.Put(player->id, player->name);
    return player;
}

std::string PlayerStore::SetName(std::string_view playerId, std::string_view name) {
    const std::string stored = StoredPlayerName(name);
    std::lock_guard lock(mutex_);
    updateName_.Reset().Bind(1, playerId).Bind(2, stored).Step();
    updateName_.Reset();
    // Replaces the cached name under the same lock as the update, or FindLocked would go on
    // answering the old one.
    nameCache_.Put(std::string(playerId), stored);
    return stored;
}

std::size_t PlayerStore::CachedEntries() {
    std::lock_guard lock(mutex_);
    return sessionCache_.Size() + nameCache_.Size();
}

}  // namespace ta::services
