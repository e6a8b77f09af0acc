#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace ta::services {

struct StoredSession {
    std::string playerId;
    std::string sessionToken;
};

// The SDK's own file that brings the same player back on the next run. The token is a secret: the
// file is readable by its owner only and never logged. Each running game holds its file with a lock,
// so a second game on the same machine takes the next free slot ("name-2.json", ...) and is another
// player instead of sharing the first one's session.
class SessionStore {
public:
    SessionStore() = default;
    ~SessionStore();
    SessionStore(const SessionStore&) = delete;
    SessionStore& operator=(const SessionStore&) = delete;

    // Takes the first free slot for `preferred`. Answers why none could be taken, when so; the store
    // then keeps nothing across runs.
    std::optional<std::string> Open(const std::filesystem::path& preferred);
    bool isOpen() const { return lockFd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    // Nothing when there is no file; `problem` says why a file that is there could not be read.
    std::optional<StoredSession> Load(std::string& problem) const;
    // Replaces the file as a whole, so a crash mid-write leaves the old session or the new one.
    bool Save(const StoredSession& session, std::string& problem) const;
    void Clear() const;

private:
    std::filesystem::path path_;
    int lockFd_ = -1;
};

}  // namespace ta::services
