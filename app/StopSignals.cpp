/*
 * Turns SIGINT and SIGTERM into an orderly quit. A detached thread collects the blocked signals
 * with sigwait and leaves the first one's number in an atomic, which OnInput polls on the frame
 * loop to quit the App once.
 */
#include "app/StopSignals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <thread>

#include "engine/core/App.h"

namespace {
std::atomic<int> gReceived{0};

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

void WaitForSignals(sigset_t set) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) return;
    gReceived = signal;
    if (sigwait(&set, &signal) != 0) return;
    // The second one: as if nothing had caught it.
    ::signal(signal, SIG_DFL);
    // While blocked, a raised signal would only stay pending in this thread; unblocking lets the
    // default action end the process.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
}
}  // namespace

void StopSignals::Install() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    sigset_t set = StopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(WaitForSignals, set).detach();
}

int StopSignals::Received() { return gReceived; }

void StopSignals::OnInput(ta::App& app) {
    const int signal = Received();
    if (signal == 0 || stopping_) return;
    stopping_ = true;
    app.log.Info(std::string(signal == SIGINT ? "SIGINT" : "SIGTERM") + ": stopping");
    app.Quit();
}
