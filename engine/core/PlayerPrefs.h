#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace ta {

// Integer settings by key. With a file, every change is written through atomically
// (write a temporary file, flush it, rename it over the old one), so a crash never leaves a torn file.
class PlayerPrefsStore {
public:
    PlayerPrefsStore() = default;  // in memory only
    explicit PlayerPrefsStore(std::filesystem::path file);

    bool HasKey(const std::string& key) const { return values_.contains(key); }
    int GetInt(const std::string& key, int defaultValue = 0) const;
    // False when the change could not be written to the file (it is kept in memory and logged).
    bool SetInt(const std::string& key, int value);
    void DeleteKey(const std::string& key);
    const std::filesystem::path& file() const { return file_; }

private:
    void Load();
    bool Save() const;
    std::filesystem::path file_;
    std::map<std::string, int> values_;
};

// The current App's preferences, as the game calls them.
namespace PlayerPrefs {
bool HasKey(const std::string& key);
int GetInt(const std::string& key, int defaultValue = 0);
void SetInt(const std::string& key, int value);
void DeleteKey(const std::string& key);
}  // namespace PlayerPrefs

// $XDG_DATA_HOME/tankarena, else ~/.local/share/tankarena; created if missing.
std::filesystem::path UserDataDirectory();

}  // namespace ta
