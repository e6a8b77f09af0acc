/*
 * Keeps one player's id and token in a small JSON file that a running process claims through an
 * flock on a neighbouring .lock file. Open comes first: it sets path_ and lockFd_, and until then
 * Load finds nothing, Save reports a problem and Clear does nothing. The claim lasts as long as
 * the descriptor, which the destructor closes.
 */
#include "services/client/SessionStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ta::services {
namespace {

// More games than this on one machine share the last slot's lock failure and keep nothing.
constexpr int kSlots = 16;

// Slot 1 is the preferred path itself; for "session.json", index 3 gives "session-3.json" in the
// same directory.
std::filesystem::path Slot(const std::filesystem::path& preferred, int index) {
    if (index == 1) return preferred;
    auto name = preferred.stem().string() + "-" + std::to_string(index) + preferred.extension().string();
    return preferred.parent_path() / name;
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, const char* suffix) {
    return p.parent_path() / (p.filename().string() + suffix);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A signal before any byte was written just repeats the call; a short write goes round
        // again from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SessionStore::~SessionStore() {
    if (lockFd_ >= 0) close(lockFd_);  // closing drops the lock
}

std::optional<std::string> SessionStore::Open(const std::filesystem::path& preferred) {
    if (lockFd_ >= 0) return std::nullopt;
    std::error_code ec;
    if (!preferred.parent_path().empty()) std::filesystem::create_directories(preferred.parent_path(), ec);
    std::string lastError;
    for (int i = 1; i <= kSlots; ++i) {
        const auto candidate = Slot(preferred, i);
        // The lock sits on a separate file because Save replaces the session file by rename, and a
        // lock on the old inode would not cover the new one.
        const int fd = open(WithSuffix(candidate, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return "cannot open " + candidate.string() + ".lock: " + std::strerror(errno);
        // A system with no locks to give (ENOLCK) still grants the slot, then without keeping
        // other games out.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 || errno == ENOLCK) {
            lockFd_ = fd;
            path_ = candidate;
            return std::nullopt;
        }
        lastError = std::strerror(errno);
        close(fd);
    }
    return "every session slot beside " + preferred.string() + " is held by another running game (" +
           lastError + ")";
}

std::optional<StoredSession> SessionStore::Load(std::string& problem) const {
    problem.clear();
    if (!isOpen()) return std::nullopt;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad JSON gives a discarded value, which is not an object and so ends in
    // the problem text.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_object() && json.value("playerId", nlohmann::json()).is_string() &&
        json.value("sessionToken", nlohmann::json()).is_string()) {
        StoredSession s{json["playerId"].get<std::string>(), json["sessionToken"].get<std::string>()};
        if (!s.playerId.empty() && !s.sessionToken.empty()) return s;
    }
    problem = path_.string() + " does not hold a session";
    return std::nullopt;
}

bool SessionStore::Save(const StoredSession& session, std::string& problem) const {
    problem.clear();
    if (!isOpen()) {
        problem = "no session file is open";
        return false;
    }
    const std::string text =
        nlohmann::json{{"playerId", session.playerId}, {"sessionToken", session.sessionToken}}.dump() + "\n";
    // The temporary is in the same directory so that rename stays on one file system and swaps the
    // file in one step.
    const auto tmp = WithSuffix(path_, ".tmp");
    // Created owner-only: the token is as good as the player's password.
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // fchmod narrows a leftover .tmp, whose old mode O_CREAT would keep; fsync comes before rename
    // so that the new name does not point at unwritten data.
    bool ok = fd >= 0 && fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    if (fd >= 0 && close(fd) != 0) ok = false;
    if (ok) ok = std::rename(tmp.c_str(), path_.c_str()) == 0;
    if (!ok) {
        problem = "cannot write " + path_.string() + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
    }
    return ok;
}

void SessionStore::Clear() const {
    if (!isOpen()) return;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
}

}  // namespace ta::services
