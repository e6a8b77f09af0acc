/*
 * Starts a program with posix_spawn, its standard error tied to a pipe that a reader thread drains
 * into a log. The log and its closed flag are shared under one mutex, and a condition variable
 * wakes callers waiting for text. A positive pid_ means the child is not yet reaped; Wait and the
 * destructor reap it first and join the reader after. Two helpers at the end find free loopback
 * ports.
 */
#include "tests/support/ChildProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace ta::test {

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& environment) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& entry : environment) {
        auto eq = entry.find('=');
        if (eq == std::string::npos) throw std::invalid_argument("not NAME=value: " + entry);
        // With "HOME=", eq is 4 and the size 5, so HOME is dropped; "HOME=/x" replaces the
        // inherited value.
        if (eq + 1 == entry.size())
            vars.erase(entry.substr(0, eq));
        else
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : vars) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    // These pointers refer into envStrings, which must stay unchanged until the spawn returns.
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    if (argv.empty()) throw std::invalid_argument("no program to start");
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate comes first: it needs fds[1] still open in the child.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, the reader would never see end of file and joining it
    // would hang.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0]);
    }
    reader_ = std::thread([this, fd = fds[0]] { ReadLog(fd); });
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
}

void ChildProcess::ReadLog(int fd) {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        std::lock_guard lock(mutex_);
        log_.append(buf, static_cast<std::size_t>(n));
        changed_.notify_all();
    }
    close(fd);
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

std::string ChildProcess::Log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

bool ChildProcess::WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Closing also ends the wait, since no more text can come; the text is then looked for once
    // more to decide the result.
    changed_.wait_for(lock, timeout, [&] { return closed_ || log_.find(text) != std::string::npos; });
    return log_.find(text) != std::string::npos;
}

void ChildProcess::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    const auto until = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    bool exited = false;
    while (!(exited = waitpid(pid_, &status, WNOHANG) == pid_) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!exited) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    // Once reaped, the pid may be reused by the system, so Signal and the destructor must no
    // longer act on it.
    pid_ = -1;
    // The reader stops at the pipe's end, so after the join Log() holds the final output too.
    if (reader_.joinable()) reader_.join();
    if (!exited) return -1;
    // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

namespace {
int FreePort(int type) {
    const int fd = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    // The port in a is still zero, so the system picks one and getsockname reads it back.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    if (port == 0) throw std::runtime_error("no free port");
    return port;
}
}  // namespace

int FreeTcpPort() { return FreePort(SOCK_STREAM); }
int FreeUdpPort() { return FreePort(SOCK_DGRAM); }

}  // namespace ta::test
