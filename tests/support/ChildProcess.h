#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

namespace ta::test {

// A program of ours (the game, the services daemon) in a process of its own, its standard error
// collected as its log.
class ChildProcess {
public:
    // argv[0] is the program's path. `environment`: NAME=value settings over the test's own environment
    // (an empty value unsets the variable). Throws when the program cannot be started.
    explicit ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& environment = {});
    ~ChildProcess();  // kills a process that is still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool Running() const { return pid_ > 0; }
    std::string Log() const;
    // False when the text is not in the log within the time, or the process closed its standard error.
    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const;
    void Signal(int signal) const;
    // The exit code; 128 + the signal for a process that a signal ended; -1 when it had not ended within
    // the time (it is killed then) or was not running.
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

// Ports on 127.0.0.1 that nothing used a moment ago.
int FreeTcpPort();
int FreeUdpPort();

}  // namespace ta::test
