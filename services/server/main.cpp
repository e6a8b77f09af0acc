/*
 * Runs the service as a process: reads the command line, starts a Server, then sleeps until SIGINT
 * or SIGTERM. It exits with 0 after help or a stop, 1 when the server cannot start and 2 for bad
 * options.
 */
#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include "services/server/Options.h"
#include "services/server/Server.h"

int main(int argc, char** argv) {
    using namespace ta::services;
    Options options;
    try {
        options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const OptionsError& e) {
        std::cerr << "tankarena-services: " << e.what() << "\nTry 'tankarena-services --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }

    // Blocked before any thread starts, so every thread inherits the mask and the
    // signals wait for sigwait below instead of interrupting a worker.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const LogSink log = StderrLogSink();
    // The null clock selects the system clock.
    Server server(options.config, nullptr, log);
    try {
        server.Start();
    } catch (const ServerError& e) {
        log(LogLevel::Error, std::string("cannot start: ") + e.what());
        return 1;
    }
    int signal = 0;
    // A signal that came during Start is still pending, so this returns at once and the server
    // stops.
    sigwait(&stopSignals, &signal);
    log(LogLevel::Info, signal == SIGINT ? "SIGINT: stopping" : "SIGTERM: stopping");
    server.Stop();
    return 0;
}
