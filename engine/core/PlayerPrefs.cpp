/*
 * Keeps integer settings in a map and mirrors them to a JSON file. Constructing a store with a
 * path first clears temporaries left by dead processes, then loads the file; after that reads come
 * from the map alone, and each change rewrites the whole file through a temporary and a rename.
 * The PlayerPrefs functions forward to the current App's store, so they need an App to be current.
 * The map has no lock, so callers must not use one store from several threads at once.
 */
#include "engine/core/PlayerPrefs.h"

#include <signal.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <unistd.h>

#include "engine/core/App.h"

namespace ta {

namespace {

// "<file>.tmp.<pid>.<writer>": the pid of the process that wrote it, or nothing for another name.
std::optional<pid_t> WriterOf(const std::string& name, const std::string& prefix) {
    // With the prefix "prefs.json.tmp.", the name "prefs.json.tmp.4242.9400" leaves "4242.9400";
    // parsing stops at the second dot and gives 4242.
    if (!name.starts_with(prefix)) return std::nullopt;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // The end check must come before *end is read. Zero and negative numbers are refused because
    // kill() takes them as process groups, not as one process.
    if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '.' || pid <= 0)
        return std::nullopt;
    return pid;
}

// A writer killed between creating its temporary and renaming it leaves the temporary behind. Only those
// of processes that are gone are removed: a live writer of the same file may be in the middle of a save.
void RemoveStaleTemporaries(const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".tmp.";
    std::error_code ec;
    std::filesystem::directory_iterator it(file.parent_path().empty() ? "." : file.parent_path(), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto pid = WriterOf(it->path().filename().string(), prefix);
        // Another store in this very process may be saving, so its own pid counts as live.
        if (!pid || *pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only tests for existence. Only ESRCH proves the process is
        // gone; EPERM, for one, means it exists under another user, so its file stays.
        if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

}  // namespace

PlayerPrefsStore::PlayerPrefsStore(std::filesystem::path file) : file_(std::move(file)) {
    RemoveStaleTemporaries(file_);
    Load();
}

int PlayerPrefsStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool PlayerPrefsStore::SetInt(const std::string& key, int value) {
    // The map changes before the write, so a value whose save failed goes out with the next
    // successful one.
    values_[key] = value;
    return Save();
}

void PlayerPrefsStore::DeleteKey(const std::string& key) {
    // Erasing an absent key returns 0 and leaves the file untouched.
    if (values_.erase(key)) Save();
}

void PlayerPrefsStore::Load() {
    if (file_.empty()) return;
    std::ifstream in(file_);
    // A file that can't be opened, as on a first run, just leaves the map empty, without a
    // warning.
    if (!in) return;
    // With exceptions off, malformed text yields a discarded value, which fails the object test
    // below.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) {
        Debug::LogWarning("Player preferences in " + file_.string() + " are unreadable; starting from defaults");
        return;
    }
    for (auto& [k, v] : doc.items())
        if (v.is_number_integer()) values_[k] = v.get<int>();
}

bool PlayerPrefsStore::Save() const {
    if (file_.empty()) return true;
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values_) doc[k] = v;
    std::string text = doc.dump(2) + "\n";
    std::error_code ec;
    // An error here is ignored because the fopen below then fails and reports it.
    std::filesystem::create_directories(file_.parent_path(), ec);
    // A temporary of this writer's own, so two writers of one file never write into each other's.
    auto tmp = file_;
    // The pid comes first, where WriterOf looks for it; the address tells apart stores within one
    // process.
    tmp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(reinterpret_cast<uintptr_t>(this));
    FILE* f = std::fopen(tmp.c_str(), "wb");
    // The order matters: fflush hands the buffered bytes to the kernel and fsync then pushes them
    // to disk, all before the rename can expose the new file.
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0 &&
              fsync(fileno(f)) == 0;
    // fclose stands on the left so that it runs even after a failed write.
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(tmp.c_str(), file_.c_str()) == 0;
    if (!ok) {
        std::remove(tmp.c_str());
        Debug::LogError("Could not save player preferences to " + file_.string());
    }
    return ok;
}

namespace PlayerPrefs {
bool HasKey(const std::string& key) { return App::Current().prefs.HasKey(key); }
int GetInt(const std::string& key, int defaultValue) { return App::Current().prefs.GetInt(key, defaultValue); }
void SetInt(const std::string& key, int value) { App::Current().prefs.SetInt(key, value); }
void DeleteKey(const std::string& key) { App::Current().prefs.DeleteKey(key); }
}  // namespace PlayerPrefs

std::filesystem::path UserDataDirectory() {
    std::filesystem::path base;
    // A variable that is set but empty counts as unset.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::filesystem::path(h) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    auto dir = base / "tankarena";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace ta
