#pragma once
#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace soak {

// The tankarena-services executable in a process of its own; its log (standard error) read as it
// comes, keeping its warnings and errors and counting the lines of each kind.
class DaemonChild {
public:
    explicit DaemonChild(std::vector<std::string> argv);  // throws std::runtime_error
    ~DaemonChild();
    DaemonChild(const DaemonChild&) = delete;
    DaemonChild& operator=(const DaemonChild&) = delete;

    pid_t pid() const { return pid_; }
    // The first line holding `part` within the time, or empty.
    std::string WaitForLine(const std::string& part, std::chrono::milliseconds timeout);
    int Count(const std::string& part) const;  // of the last thousand lines or more, those holding it
    std::vector<std::string> Problems() const;  // warning and error lines (the first 200)
    int Stop();                                 // SIGTERM, then its exit status (-1: killed)

private:
    void Read(int fd);
    pid_t pid_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<std::string> recent_;  // the last lines, for WaitForLine
    std::vector<std::string> problems_;
    std::string partial_;
};

// Resident memory of a process in KiB (VmRSS), 0 when it cannot be read.
long ResidentKib(pid_t pid);

}  // namespace soak
