#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace ta {

// A sound read from a WAV file. Its length decides for how long a source plays it, with or without
// a sound device.
class AudioClip {
public:
    // Relative paths are read from the assets folder. Null when the file is not a readable WAV; the
    // reason is in `error`.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path, std::string& error);

    const std::string& name() const { return name_; }  // the file name without extension
    const std::filesystem::path& file() const { return file_; }
    float length() const { return length_; }  // seconds
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    long long samples() const { return samples_; }  // per channel

private:
    std::string name_;
    std::filesystem::path file_;
    float length_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
    long long samples_ = 0;
};

}  // namespace ta
