// The game's start-up choice of daemon: one named by the environment, the embedded one started in
// this process, or another game's embedded one found on the same ports.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "services/embedded/ServicesStartup.h"
#include "tests/services/client/SdkTestSupport.h"

namespace ta::services::test {
namespace {

// A socket of that type bound on 127.0.0.1 to a port the system chose; closed with the object.
class HeldPort {
public:
    // The port in `a` stays zero, which asks the system to pick a free one. With `listen` set, the
    // kernel completes incoming connections by itself although nothing here calls accept.
    explicit HeldPort(int type, bool listen = false) : fd_(socket(AF_INET, type, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        if (listen) {
            EXPECT_EQ(::listen(fd_, 8), 0);
        }
        // Only after bind is the chosen port known, so it is read back from the socket and turned
        // into host byte order.
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
    }
    ~HeldPort() { close(fd_); }
    std::uint16_t port() const { return port_; }

private:
    int fd_;
    std::uint16_t port_ = 0;
};

// The temporary is destroyed at the end of the return statement, after its port was read, so the
// number comes back with the socket already closed and the caller can bind it.
std::uint16_t FreePort(int type) {
    return HeldPort(type).port();
}

// Each test gets its own folder and its own pair of ports. The ServicesStartup objects are locals
// of the test bodies, so they are gone before the folder and the log they use.
class Embedded : public ::testing::Test {
protected:
    TempDir dir;
    std::mutex mutex;
    std::vector<std::string> daemonLog;

    // Two calls in one test give the same ports and database but may name different session files.
    // That is how a test plays two games, or one game started twice, on the same machine.
    ServicesStartupOptions Options(const std::string& session) {
        ServicesStartupOptions o;
        o.httpPort = httpPort;
        o.relayPort = relayPort;
        o.database = dir / "services.db";
        o.sessionFile = dir / session;
        // The lambda captures the fixture, so nothing that holds these options may outlive it. The
        // lock lets it be called from any thread.
        o.log = [this](LogLevel, std::string_view text) {
            std::lock_guard lock(mutex);
            daemonLog.emplace_back(text);
        };
        o.probeTimeout = 0.5;
        return o;
    }
    std::uint16_t httpPort = FreePort(SOCK_STREAM);
    std::uint16_t relayPort = FreePort(SOCK_DGRAM);
};

TEST_F(Embedded, StartsInThisProcessAndASecondGameFindsIt) {
    // `first` has to live to the end of the test because it holds the daemon both games talk to.
    // Locals die in reverse order, so both SdkApps go before it.
    ServicesStartup first = ServicesStartup::Start(Options("first.json"));
    EXPECT_EQ(first.origin(), ServicesOrigin::StartedHere);
    EXPECT_EQ(first.config().address, LocalAddress(httpPort));

    SdkApp a(first.config().address, first.config().sessionFile, "first");
    a.SignIn();
    const Allocation allocation = a.Await(a.relay.CreateAllocation(1));
    EXPECT_EQ(allocation.relayServer.port, relayPort);
    const Lobby lobby = a.Await(a.lobby.CreateLobby("FIRST1", 2));

    // The ports are the same as before and the first daemon answers there, so this start finds it
    // instead of launching another.
    ServicesStartup second = ServicesStartup::Start(Options("second.json"));
    EXPECT_EQ(second.origin(), ServicesOrigin::FoundRunning);
    EXPECT_EQ(second.config().address, first.config().address);
    SdkApp b(second.config().address, second.config().sessionFile, "second");
    b.SignIn();
    // Separate session files keep the two games separate players; the join below then counts two,
    // the creator and `b`.
    EXPECT_NE(b.auth.PlayerId(), a.auth.PlayerId());
    EXPECT_EQ(b.Await(b.lobby.JoinLobbyById(lobby.id)).players.size(), 2u) << "one daemon serves both games";
}

TEST_F(Embedded, PlayersOutliveTheEmbeddedDaemon) {
    std::string id;
    {
        ServicesStartup services = ServicesStartup::Start(Options("player.json"));
        SdkApp game(services.config().address, services.config().sessionFile);
        game.SignIn();
        id = game.auth.PlayerId();
    }
    // The inner scope has ended the first daemon and freed its ports. What is left is the database
    // and the session file, and the same player id can only come back if both were kept. The
    // origin check rules out that the old daemon was simply still running.
    ServicesStartup services = ServicesStartup::Start(Options("player.json"));
    EXPECT_EQ(services.origin(), ServicesOrigin::StartedHere) << "the first one stopped with its game";
    SdkApp game(services.config().address, services.config().sessionFile);
    game.SignIn();
    EXPECT_EQ(game.auth.PlayerId(), id);
}

TEST_F(Embedded, PortsHeldBySomethingElseFailClearly) {
    HeldPort stranger(SOCK_STREAM, true);  // accepts connections and never answers
    // Options copies httpPort, so it has to be replaced before the call below. The stranger
    // accepts the connection, so the probe is not refused at once and has to wait for an answer
    // until its 0.5 timeout.
    httpPort = stranger.port();
    try {
        ServicesStartup::Start(Options("x.json"));
        ADD_FAILURE() << "started although the port is taken";
    } catch (const ServicesStartupError& e) {
        EXPECT_NE(std::string(e.what()).find("no Tank Arena daemon answers at " + LocalAddress(httpPort)),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(Embedded, AConfiguredAddressStartsNothing) {
    setenv(kServicesAddressVariable, "http://127.0.0.1:1", 1);
    ServicesStartupOptions options = StartupOptionsFromEnvironment();
    // The environment belongs to the whole process. It is restored before the first ASSERT can
    // leave the test, or later tests would start with this address.
    unsetenv(kServicesAddressVariable);
    ASSERT_EQ(options.address, "http://127.0.0.1:1");
    EXPECT_FALSE(StartupOptionsFromEnvironment().address);

    // A port known to be free, so that the last check can show that no daemon was started there.
    options.httpPort = httpPort;
    ServicesStartup services = ServicesStartup::Start(options);
    EXPECT_EQ(services.origin(), ServicesOrigin::Configured);
    EXPECT_EQ(services.config().address, "http://127.0.0.1:1");
    EXPECT_FALSE(AnswersAsServices(LocalAddress(httpPort), 0.3));
}

}  // namespace
}  // namespace ta::services::test
