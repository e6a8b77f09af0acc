/*
 * Runs a child process with its standard error redirected into a pipe, which a reader thread
 * splits into lines. The reader fills the recent and problem lists under a mutex, and the query
 * methods search or copy them under the same lock. The reader ends when the pipe reaches its end,
 * so the child has to be gone before the thread is joined.
 */
#include "bench/e2e/DaemonChild.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

extern char** environ;

namespace soak {

DaemonChild::DaemonChild(std::vector<std::string> argv) {
    // These pointers refer to the strings in `argv`, which outlive the spawn call. The array must
    // end with a null pointer.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own write end, or the reader would never see end of file and the
    // destructor's join would hang.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
    reader_ = std::thread([this, fd = fds[0]] { Read(fd); });
}

DaemonChild::~DaemonChild() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
}

void DaemonChild::Read(int fd) {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        partial_.append(buf, static_cast<std::size_t>(n));
        // A read can end in the middle of a line; the rest waits in `partial_` for the next read.
        // A last line without a newline is never recorded.
        for (auto end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
            std::string line = partial_.substr(0, end);
            partial_.erase(0, end + 1);
            if ((line.find(" WARNING ") != std::string::npos || line.find(" ERROR ") != std::string::npos) &&
                problems_.size() < 200)
                problems_.push_back(line);
            recent_.push_back(std::move(line));
            // Trims in blocks: the 2001st line drops the oldest 1000 and leaves 1001.
            if (recent_.size() > 2000) recent_.erase(recent_.begin(), recent_.begin() + 1000);
        }
    }
    close(fd);
}

// Polls every 20 ms, oldest line first, and also matches lines that came before the call. A zero
// timeout returns empty without looking.
std::string DaemonChild::WaitForLine(const std::string& part, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        {
            std::lock_guard lock(mutex_);
            for (const auto& line : recent_)
                if (line.find(part) != std::string::npos) return line;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

int DaemonChild::Count(const std::string& part) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : recent_) n += line.find(part) != std::string::npos;
    return n;
}

std::vector<std::string> DaemonChild::Problems() const {
    std::lock_guard lock(mutex_);
    return problems_;
}

int DaemonChild::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    // Waits about five seconds (500 polls of 10 ms) before killing the child.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Once reaped, the pid may be reused, so clearing it keeps the destructor from
            // signalling another process.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return -1;
}

long ResidentKib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (in >> word)
        if (word == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
    return 0;
}

}  // namespace soak
