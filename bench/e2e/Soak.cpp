// The whole game under a poor network for minutes: the real tankarena-services daemon, a lossy,
// delaying UDP shim in front of its relay, and N players (Apps booted into the game's own scenes, in
// this process, over real sockets) who sign in, host and join through the menus and play a match
// with random driving and firing. At the end: every peer's kill and death counters against the
// host's, memory growth of the daemon and of this process, what was relayed, and the errors logged.
//
//   tankarena-soak [--seconds 600] [--peers 8] [--loss 0.05] [--delay-ms 100] [--seed N]
//                  [--daemon path/to/tankarena-services]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "bench/e2e/LossyRelayShim.h"
#include "bench/e2e/ProcessMemory.h"
#include "bench/e2e/SoakPeer.h"
#include "tests/support/ChildProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using soak::SoakPeer;

struct Options {
    double seconds = 600;
    int peers = 8;
    double loss = 0.05;
    int delayMs = 100;
    std::uint64_t seed = 0;
    std::string daemon = TA_SERVICES_BINARY;
};

// Reads the arguments as name and value pairs. An unknown name, a bad number or a peer count out
// of range throws, and main turns that into a failed run.
Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--seconds") o.seconds = std::stod(value);
        else if (name == "--peers") o.peers = std::stoi(value);
        else if (name == "--loss") o.loss = std::stod(value);
        else if (name == "--delay-ms") o.delayMs = std::stoi(value);
        else if (name == "--seed") o.seed = std::stoull(value);
        else if (name == "--daemon") o.daemon = value;
        else throw std::invalid_argument("unknown option " + name);
    }
    if (o.peers < 2 || o.peers > 8) throw std::invalid_argument("--peers is 2 to 8 (the lobby's capacity)");
    // A seed of 0 means "draw one". The low bit is set so that the result is never 0 itself: a
    // draw of 6 becomes 7. Run prints the seed, so that a run can be started again with the same
    // one.
    if (o.seed == 0) o.seed = std::random_device{}() | 1;
    return o;
}

double Mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// Owns the daemon, the shim and the peers, and runs them through login, match, checks and
// shutdown. All the peers step on the calling thread inside Frame, so a wait of any length has to
// go through Until or For: a plain sleep would stop every player at once.
class Soak {
public:
    explicit Soak(Options o) : o_(std::move(o)) {}
    int Run();

private:
    // Every App a frame on the real clock (about 60 a second), the bots playing when asked.
    void Frame() {
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        // Seconds since this Soak was built, the same scale that Run uses for its reports. The
        // bots compare their timers with it, so it must not go backwards; the steady clock sees to
        // that.
        const double t = Seconds();
        for (auto& p : peers_) {
            if (playing_ && p->Scene() == "Game") p->Play(t);
            p->Step(dt);
        }
        // Measured from the start of the frame, so the work is part of it: after 10 ms of work
        // this sleeps about 6.7 ms. A frame that overruns does not sleep, and its full length goes
        // into the next dt.
        std::this_thread::sleep_until(now + std::chrono::microseconds(16667));
    }
    void Until(const std::function<bool()>& done, double seconds, const std::string& what) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline, so one that came true in the last frame
        // still counts. The exception names what was awaited; Run catches it in the checks after
        // the match, while during setup it ends the run.
        while (!done()) {
            if (Clock::now() > until) throw std::runtime_error("timed out: " + what);
            Frame();
        }
    }
    void For(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) Frame();
    }
    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    void Login(SoakPeer& p);
    void Join(SoakPeer& p, bool fromList, const std::string& code);
    bool CountersAgree(bool print);
    void Report();

    Options o_;
    Clock::time_point start_ = Clock::now(), last_ = Clock::now();
    std::vector<std::unique_ptr<SoakPeer>> peers_;
    bool playing_ = false;
    std::unique_ptr<ta::test::ChildProcess> daemon_;
    std::unique_ptr<soak::LossyRelayShim> shim_;
};

// Takes one peer from the boot scene to the main menu. The other peers go on running meanwhile,
// since each wait steps all of them.
void Soak::Login(SoakPeer& p) {
    // The button can exist while the loading screen is still up, so both are asked for.
    Until([&] { return p.Shown("LoginBtn") && !p.Shown("LoadingScreenPanel"); }, 60, p.name() + " login panel");
    p.Type("Username", p.name());
    if (!p.Click("LoginBtn")) throw std::runtime_error(p.name() + ": the login button took no click");
    Until([&] { return p.Shown("CloseTutorialBtn"); }, 20, p.name() + " tutorial");
    // This click's result is not looked at: if it does not take, the wait for the menu below times
    // out and names the peer.
    p.Click("CloseTutorialBtn");
    Until([&] { return p.Shown("HostBtn"); }, 20, p.name() + " menu");
    For(1);  // the name field's move up, which passes over the menu buttons
}

// Brings a peer from the menu into the host's match, either through the server list or by typing
// the join code, so that a run covers both ways in.
void Soak::Join(SoakPeer& p, bool fromList, const std::string& code) {
    p.Click("JoinBtn");
    if (fromList) {
        Until([&] { return p.Shown("ServerInstanceBtn(Clone)"); }, 30, p.name() + " server list");
        p.Click("ServerInstanceBtn(Clone)");
    } else {
        p.Type("ClientServerIF", code);
        p.Click("JoinCodeBtn");
    }
    // The scene alone is not enough: the peer must also know its own tank. Without a network
    // manager Counters is empty, so the count is 0 and the wait goes on.
    Until([&] { return p.Scene() == "Game" && p.Shown("ScoreBoardBtn") && p.Counters().count(p.LocalClientId()) == 1; },
          60, p.name() + " in the match");
}

// Compares each peer's whole table with the host's: the same client ids with the same kills and
// deaths. With print set it also writes every table out, marking those that differ.
bool Soak::CountersAgree(bool print) {
    const auto host = peers_[0]->Counters();
    // Without the size check, tables that are all empty, or all short of the same tank, would pass
    // as equal.
    bool agree = host.size() == peers_.size();
    for (auto& p : peers_) {
        const auto mine = p->Counters();
        if (mine != host) agree = false;
        if (!print) continue;
        std::printf("  %-6s sees", p->name().c_str());
        for (const auto& [id, kd] : mine) std::printf("  %llu:%d/%d", static_cast<unsigned long long>(id), kd.first, kd.second);
        std::printf("%s\n", mine == host ? "" : "   <- differs from the host");
    }
    return agree;
}

// Failures up to the end of play throw and end the run. From there on they are gathered through
// fail, so that one bad check still leaves the others, the report and the shutdown to run.
int Soak::Run() {
    std::printf("soak: %d peers, %.0f s of match, loss %.1f%% and %d ms delay each way on every relay link, seed %llu\n",
                o_.peers, o_.seconds, o_.loss * 100, o_.delayMs, static_cast<unsigned long long>(o_.seed));
    // Port 0 leaves the choice of both ports to the system, so the real numbers have to be read
    // back from the daemon's log below: m[1] is the HTTP port, m[2] the relay's.
    daemon_ = std::make_unique<ta::test::ChildProcess>(std::vector<std::string>{
        o_.daemon, "--listen", "127.0.0.1", "--http-port", "0", "--relay-port", "0", "--db", ":memory:",
        "--relay-address", "127.0.0.2"});
    daemon_->WaitForLog("listening:", std::chrono::seconds(10));
    const std::string started = daemon_->Log();
    std::smatch m;
    if (!std::regex_search(started, m, std::regex(R"(http 127\.0\.0\.1:(\d+), relay udp 127\.0\.0\.1:(\d+))")))
        throw std::runtime_error("the daemon did not start");
    const auto relayPort = static_cast<std::uint16_t>(std::stoi(m[2]));
    // The daemon tells players the relay is at 127.0.0.2 on its port: the shim listens there.
    shim_ = std::make_unique<soak::LossyRelayShim>(soak::LossyRelayShim::Options{
        .listenPort = relayPort, .relayPort = relayPort, .loss = o_.loss,
        .delay = std::chrono::milliseconds(o_.delayMs), .seed = o_.seed});
    // Only the relay's UDP traffic goes through the shim. The HTTP services are reached directly,
    // without loss or delay.
    const std::string services = "http://127.0.0.1:" + std::string(m[1]);

    // The process id keeps the session files of two runs at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() / ("tankarena-soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const char* names[] = {"Ada", "Bea", "Cy", "Dan", "Eve", "Fay", "Gus", "Hal"};
    for (int i = 0; i < o_.peers; ++i)
        peers_.push_back(std::make_unique<SoakPeer>(services, dir, names[i], o_.seed + static_cast<std::uint64_t>(i)));

    // One after another, and before anyone hosts. The first peer is the host from here to the end.
    for (auto& p : peers_) Login(*p);
    SoakPeer& host = *peers_[0];
    host.Click("HostBtn");
    host.Type("MaxPlayersIF", std::to_string(o_.peers));
    host.Click("StartHostBtn");
    Until([&] { return host.Scene() == "Game" && host.Shown("ScoreBoardBtn") && !host.JoinCode().empty(); }, 60,
          "the host in its match");
    const std::string code = host.JoinCode();
    // With 8 peers, numbers 2, 4 and 6 join from the list and 1, 3, 5 and 7 by code.
    for (std::size_t i = 1; i < peers_.size(); ++i) Join(*peers_[i], i % 2 == 0, code);
    // Each Join looked from the joining side; this asks the host. Its list includes the host
    // itself, hence the full number of peers.
    Until([&] { return host.ConnectedClients() == peers_.size(); }, 30, "every peer connected");
    std::printf("match %s: %zu players in after %.1f s\n", code.c_str(), peers_.size(), Seconds());

    playing_ = true;
    const double matchStart = Seconds();
    // A quarter of the match, at most a minute: 600 s gives 60, 100 s gives 25. It is part of the
    // match time, as matchStart is taken before it. What is allocated in these seconds does not
    // count as growth.
    const double warmup = std::min(60.0, o_.seconds / 4);
    For(warmup);
    const long selfStart = soak::ResidentKib(getpid());
    const long daemonStart = soak::ResidentKib(daemon_->pid());
    std::printf("after %.0f s of play: this process %.1f MiB, daemon %.1f MiB\n", warmup, Mib(selfStart), Mib(daemonStart));
    double nextReport = Seconds() + 60;
    while (Seconds() - matchStart < o_.seconds) {
        Frame();
        if (Seconds() >= nextReport) {
            // Stepping from the planned time and not from the current one keeps the reports from
            // drifting later with each frame's overrun.
            nextReport += 60;
            int deaths = 0;
            for (const auto& [id, kd] : host.Counters()) deaths += kd.second;
            std::printf("  %4.0f s: %zu connected, %d deaths, this process %.1f MiB, daemon %.1f MiB\n",
                        Seconds() - matchStart, host.ConnectedClients(), deaths, Mib(soak::ResidentKib(getpid())),
                        Mib(soak::ResidentKib(daemon_->pid())));
            std::fflush(stdout);
        }
    }
    playing_ = false;
    // Clearing playing_ only stops new decisions. A key that is down stays down until it is
    // released, and the tanks would drive on while the counters are meant to settle.
    for (auto& p : peers_) p->ReleaseKeys();
    // Read while all the peers are still in the match, as in the first reading, so that the two
    // compare like with like.
    const long selfEnd = soak::ResidentKib(getpid());
    const long daemonEnd = soak::ResidentKib(daemon_->pid());

    bool ok = true;
    auto fail = [&](const std::string& why) {
        std::printf("FAIL: %s\n", why.c_str());
        ok = false;
    };
    // Shells still in flight land; then every peer must tell the same counts.
    For(6);
    try {
        // Counter changes still have to cross the slow link, so the tables get up to 30 s to
        // become equal; the first frame on which they do is enough.
        Until([&] { return CountersAgree(false); }, 30, "counters that agree");
    } catch (const std::exception&) {
        fail("the peers' kill and death counters differ");
    }
    std::printf("counters (client id: kills/deaths) after %.0f s of play:\n", o_.seconds);
    CountersAgree(true);
    int kills = 0, deaths = 0;
    for (const auto& [id, kd] : host.Counters()) {
        kills += kd.first;
        deaths += kd.second;
    }
    std::printf("  %d kills, %d deaths in all\n", kills, deaths);
    if (host.ConnectedClients() != peers_.size()) fail("a peer was lost during the match");

    // Memory: what grew between the end of the warm-up and the end of play.
    constexpr long kSelfBoundKib = 32 * 1024, kDaemonBoundKib = 16 * 1024;
    std::printf("memory: this process (%d peers) %.1f -> %.1f MiB (bound +%ld MiB), daemon %.1f -> %.1f MiB (bound +%ld MiB)\n",
                o_.peers, Mib(selfStart), Mib(selfEnd), kSelfBoundKib / 1024, Mib(daemonStart), Mib(daemonEnd),
                kDaemonBoundKib / 1024);
    // This process holds every peer, so the bound is for all of them together. Only growth beyond
    // it fails: from 100 to 132 MiB passes, and so does shrinking.
    if (selfEnd - selfStart > kSelfBoundKib) fail("this process grew beyond its bound");
    if (daemonEnd - daemonStart > kDaemonBoundKib) fail("the daemon grew beyond its bound");

    // The host ends the match; everyone goes back to the menu and the lobby goes.
    try {
        // The bots no longer play, so a host whose tank was destroyed at the end would stay on the
        // respawn button. It has to respawn before the menu button can be awaited.
        if (host.Shown("RespawnBtn")) {
            host.Click("RespawnBtn");
            Until([&] { return host.Shown("MenuBtn"); }, 30, "the host respawned");
        }
        host.Click("MenuBtn");
        Until([&] { return host.Shown("Yes"); }, 10, "the quit question");
        host.Click("Yes");
        // Only the host clicks. The others must come back to the menu by themselves once the host
        // has left.
        Until([&] {
            for (auto& p : peers_)
                if (p->Scene() != "Menu" || !p->Shown("HostBtn")) return false;
            return true;
        }, 60, "every peer back in the menu");
        if (!daemon_->WaitForLog("deleted by", std::chrono::seconds(10))) fail("the lobby was not deleted");
    } catch (const std::exception& e) {
        fail(e.what());
    }
    // Has to come before the resets below, since it reads the shim's counts and the peers' logs.
    Report();
    // The peers go first, while the shim and the daemon still run, then the shim, then the daemon.
    // A daemon that ends with any status but 0 fails the run, even after a good match.
    peers_.clear();
    shim_.reset();
    daemon_->Signal(SIGTERM);
    const int status = daemon_->Wait(std::chrono::seconds(10));
    if (status != 0) fail("the daemon exited with " + std::to_string(status));
    std::filesystem::remove_all(dir);
    std::printf("%s\n", ok ? "soak: PASS" : "soak: FAIL");
    return ok ? 0 : 1;
}

// For the reader only: nothing printed here changes the verdict, not even errors in the logs.
void Soak::Report() {
    const auto c = shim_->counts();
    // Dropped datagrams are not part of the relayed number: 950 relayed and 50 dropped make 1000
    // received, a loss of 5%. MB is a million bytes here, unlike the MiB of the memory lines.
    std::printf("relayed through the shim: to the relay %llu datagrams / %.2f MB (%llu dropped), from the relay %llu / "
                "%.2f MB (%llu dropped), %llu peer addresses, %llu send errors\n",
                static_cast<unsigned long long>(c.toRelay), static_cast<double>(c.toRelayBytes) / 1e6,
                static_cast<unsigned long long>(c.droppedToRelay), static_cast<unsigned long long>(c.fromRelay),
                static_cast<double>(c.fromRelayBytes) / 1e6, static_cast<unsigned long long>(c.droppedFromRelay),
                static_cast<unsigned long long>(c.peers), static_cast<unsigned long long>(c.sendErrors));
    std::vector<std::string> problems;
    std::istringstream lines(daemon_->Log());
    for (std::string line; std::getline(lines, line);)
        if (line.find(" WARNING ") != std::string::npos || line.find(" ERROR ") != std::string::npos)
            problems.push_back(line);
    std::printf("daemon: %zu warning or error lines\n", problems.size());
    // At most ten lines are shown; the number above counts them all.
    for (std::size_t i = 0; i < problems.size() && i < 10; ++i) std::printf("  %s\n", problems[i].c_str());
    for (auto& p : peers_) {
        std::printf("%s: %d errors, %d warnings\n", p->name().c_str(), p->log().errors(), p->log().warnings());
        for (const auto& [kind, n] : p->log().kinds()) std::printf("  %5d x %s\n", n, kind.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // Soak lives inside the try, so when Run throws, its shim, daemon and peers are destroyed
        // before the message is printed. A failed check and an exception both give exit code 1.
        Soak soak(Parse(argc, argv));
        return soak.Run();
    } catch (const std::exception& e) {
        std::printf("soak: FAIL: %s\n", e.what());
        return 1;
    }
}
