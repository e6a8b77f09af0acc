/*
 * Starts the real daemon as a child process, learns its ports from its log and stops it again. The
 * constructor connects the child's standard error to a pipe, a reader thread gathers that into the
 * log, and the constructor waits there for the line that names the ports. The log and the closed
 * flag are shared between threads under one mutex. Stop ends the child first and then joins the
 * reader.
 */
#include "DaemonProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

extern char** environ;

namespace ta::services::test {

DaemonProcess::DaemonProcess(std::vector<std::string> options) {
    std::vector<std::string> args = {TA_SERVICES_BINARY, "--listen", "127.0.0.1", "--http-port", "0",
                                     "--relay-port",     "0",        "--db",      ":memory:"};
    args.insert(args.end(), options.begin(), options.end());
    // These pointers lead into the strings of args, which must not be changed or moved until the
    // spawn is done.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its copy of the write end; otherwise the reader would never see
    // the end of the pipe, and the join in Stop would hang.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + args[0]);
    }
    reader_ = std::thread([this, fd = fds[0]] { ReadLog(fd); });

    if (!WaitForLog("listening:", std::chrono::seconds(10))) {
        Stop();
        throw std::runtime_error("the daemon did not start:\n" + Log());
    }
    std::smatch m;
    const std::string log = Log();
    if (!std::regex_search(log, m, std::regex(R"(http 127\.0\.0\.1:(\d+), relay udp 127\.0\.0\.1:(\d+))")))
        throw std::runtime_error("no ports in the daemon's log:\n" + log);
    httpPort_ = static_cast<std::uint16_t>(std::stoi(m[1]));
    relayPort_ = static_cast<std::uint16_t>(std::stoi(m[2]));
}

// A daemon that does not exit cleanly (a sanitizer report, a crash on shutdown)
// fails the test that ran it.
DaemonProcess::~DaemonProcess() {
    if (pid_ <= 0) return;
    const int status = Stop();
    EXPECT_EQ(status, 0) << "the daemon did not stop cleanly; its log:\n" << Log();
}

void DaemonProcess::ReadLog(int fd) {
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

bool DaemonProcess::WaitForLog(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The end of the log wakes the wait too, so a daemon that dies early is noticed at once. The
    // text is looked for again afterwards to tell the two cases apart.
    return changed_.wait_for(lock, timeout, [&] {
        return closed_ || log_.find(text) != std::string::npos;
    }) && log_.find(text) != std::string::npos;
}

std::string DaemonProcess::Log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

int DaemonProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    bool exited = false;
    // 500 rounds of 10 ms give the daemon about five seconds before it is killed.
    for (int i = 0; i < 500 && !exited; ++i) {
        exited = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!exited) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    // Marks the child as gone, so a second Stop or the destructor does not signal a process id
    // that may belong to another process by then.
    pid_ = -1;
    // The reader ends when the pipe closes, so after this join the log is complete.
    if (reader_.joinable()) reader_.join();
    return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ta::services::test
