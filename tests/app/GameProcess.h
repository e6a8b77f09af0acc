#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ta::test {

// The real tankarena executable in a process of its own, its standard error collected as its log.
class GameProcess {
public:
    // `environment`: NAME=value settings on top of the test's own environment (an empty value unsets).
    explicit GameProcess(const std::vector<std::string>& environment);
    ~GameProcess();  // kills a game that is still running
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }
    std::string Log() const;
    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const;
    void Signal(int signal) const;
    // The exit code; 128 + the signal for a process that a signal ended; -1 when it had not ended within
    // the time, in which case it is killed.
    int Wait(std::chrono::milliseconds timeout);

private:
    void ReadLog(int fd);

    pid_t pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string log_;
    bool closed_ = false;
};

// A fresh empty folder, removed with everything in it when it goes.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path path;
};

// Ports on 127.0.0.1 that nothing used a moment ago.
int FreeTcpPort();
int FreeUdpPort();

}  // namespace ta::test
