// Initialisation, anonymous sign-in, the player name and the kept session, against the real daemon.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "tests/services/client/SdkTestSupport.h"
#include "tests/services/server/DaemonProcess.h"

namespace ta::services::test {
namespace {

class SignIn : public ::testing::Test {
protected:
    // Declared before sessionFile because members are built in this order and the path is made
    // from dir. A test that replaces the daemon keeps the same directory, so the session file
    // outlives the process it was issued by.
    TempDir dir;
    std::unique_ptr<DaemonProcess> daemon = std::make_unique<DaemonProcess>();
    std::filesystem::path sessionFile = dir / "session.json";

    // Builds a new app on the same session file, so calling it again after the last app is gone
    // stands for the next run, and calling it while one is alive stands for a second game beside
    // it. The port is read at the call, so a replaced daemon is found as well.
    std::unique_ptr<SdkApp> Game(const std::string& name = "sdk") {
        return std::make_unique<SdkApp>(LocalAddress(daemon->HttpPort()), sessionFile, name);
    }
};

TEST_F(SignIn, SignsInAnonymouslyAndAnswersTheStoredName) {
    auto game = Game();
    EXPECT_FALSE(game->auth.IsSignedIn());
    game->Await(game->online.Initialize());
    EXPECT_TRUE(game->online.IsInitialized());
    EXPECT_FALSE(game->auth.IsSignedIn()) << "initialising does not sign in";

    game->Await(game->auth.SignInAnonymously());
    EXPECT_TRUE(game->auth.IsSignedIn());
    EXPECT_TRUE(std::regex_match(game->auth.PlayerId(), std::regex("[A-Za-z0-9]{28}")))
        << game->auth.PlayerId();
    EXPECT_TRUE(std::regex_match(game->auth.PlayerName(), std::regex("Player#[0-9]{4}")))
        << game->auth.PlayerName();

    const std::string answered = game->Await(game->auth.UpdatePlayerName("Tank"));
    EXPECT_TRUE(std::regex_match(answered, std::regex("Tank#[0-9]{4}"))) << answered;
    EXPECT_EQ(game->auth.PlayerName(), answered);

    // The SQL uses comment marks where spaces would stand, since a name with white space is
    // refused. It therefore gets past the name rules and has to be stored as plain text, with just
    // the usual number added.
    const std::string injection = "Bob');DROP/**/TABLE/**/players;--";
    const std::string stored = game->Await(game->auth.UpdatePlayerName(injection));
    EXPECT_EQ(stored.substr(0, injection.size()), injection);
    EXPECT_TRUE(std::regex_match(stored.substr(injection.size()), std::regex("#[0-9]{4}"))) << stored;
}

TEST_F(SignIn, RefusedNamesFailWithTheServicesMessageAndKeepTheName) {
    auto game = Game();
    game->SignIn();
    const std::string before = game->auth.PlayerName();
    // One rule is broken per case. The last name has 51 characters, one more than the limit.
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"", "name must not be empty"},
        {"two words", "name must not contain white space"},
        {std::string(51, 'a'), "name must be at most 50 characters"},
    };
    for (const auto& c : cases) {
        const auto e = game->Refusal<AuthenticationException>(game->auth.UpdatePlayerName(c.name));
        EXPECT_EQ(std::string(e.what()), c.message) << c.name;
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.kind(), "bad_request");
        // Compared with the name from before the loop, so a change made by an earlier refusal
        // would also show in the later cases.
        EXPECT_EQ(game->auth.PlayerName(), before);
    }
}

TEST_F(SignIn, TheSameSessionComesBackOnTheNextRunAndASecondGameIsAnotherPlayer) {
    // Declared outside the block so that they outlive the first game. That game must be gone
    // before the next starts, or the two would count as running side by side.
    std::string id, name;
    {
        auto first = Game("first");
        first->SignIn();
        name = first->Await(first->auth.UpdatePlayerName("Keeper"));
        id = first->auth.PlayerId();
    }
    {
        std::ifstream in(sessionFile);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(id), std::string::npos);
        // The mask drops the set-id and sticky bits. What is left must equal 0600 exactly, so a
        // single group or other bit fails the test.
        EXPECT_EQ(std::filesystem::status(sessionFile).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << "the token is a secret: owner-only";
    }

    // Stays alive to the end of the test, which is what pushes the game started below to
    // session-2.json.
    auto next = Game("next");
    next->SignIn();
    EXPECT_EQ(next->auth.PlayerId(), id);
    EXPECT_EQ(next->auth.PlayerName(), name);

    // Running beside it, another game on this machine takes the next slot.
    auto beside = Game("beside");
    beside->SignIn();
    EXPECT_NE(beside->auth.PlayerId(), id);
    EXPECT_TRUE(std::filesystem::exists(dir / "session-2.json"));
    EXPECT_FALSE(next->log->Contains(LogLevel::Warning, "")) << "nothing went wrong for the first game";
}

TEST_F(SignIn, ASessionTheDaemonNoLongerKnowsIsReplacedByANewPlayer) {
    std::string oldId;
    {
        auto game = Game();
        game->SignIn();
        oldId = game->auth.PlayerId();
    }
    // Stopped before the new one is made. With the assignment alone, the new daemon would start
    // while the old one still ran.
    daemon.reset();
    daemon = std::make_unique<DaemonProcess>();  // a fresh, empty store

    std::string newId;
    {
        auto game = Game();
        game->SignIn();
        newId = game->auth.PlayerId();
        EXPECT_NE(newId, oldId);
        EXPECT_TRUE(game->log->Contains(LogLevel::Warning, "no longer accepted"));
    }
    // A third run tells a saved replacement from one that lived in memory: had the file still held
    // the old session, this run would be given yet another id.
    auto again = Game();
    again->SignIn();
    EXPECT_EQ(again->auth.PlayerId(), newId) << "the replacement was kept";
}

TEST_F(SignIn, AnUnreadableSessionFileGivesWayToANewPlayerWhoIsKept) {
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // game reads it.
    std::ofstream(sessionFile) << "not json";
    std::string id;
    {
        auto game = Game();
        game->SignIn();
        EXPECT_TRUE(game->log->Contains(LogLevel::Warning, "does not hold a session"));
        id = game->auth.PlayerId();
    }
    auto again = Game();
    again->SignIn();
    EXPECT_EQ(again->auth.PlayerId(), id);
}

TEST_F(SignIn, InitialisationFailsClearlyWithoutADaemon) {
    const struct {
        std::string address;
        std::string part;
    } cases[] = {
        {"", "no address of the online services is configured"},
        {LocalAddress(daemon->HttpPort()) + "/v1/nowhere", "is not the online services"},
    };
    for (const auto& c : cases) {
        // Built directly because Game() can give out nothing but the daemon's own address. The
        // second address reaches a running server at a path that is not the services, so it must
        // fail with a different message from a dead port.
        SdkApp game(c.address, sessionFile);
        const auto e = game.Refusal<ServicesInitializationException>(game.online.Initialize());
        EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << e.what();
        EXPECT_FALSE(game.online.IsInitialized());
        // Signing in depends on a finished initialisation, so after a failed one it is refused
        // with its own kind.
        const auto signIn = game.Refusal<AuthenticationException>(game.auth.SignInAnonymously());
        EXPECT_EQ(signIn.kind(), "not_initialized");
    }

    // Read before the reset, which leaves the pointer null. The address then names a port whose
    // daemon is gone.
    const std::string address = LocalAddress(daemon->HttpPort());
    daemon.reset();
    SdkApp game(address, sessionFile);
    const auto e = game.Refusal<ServicesInitializationException>(game.online.Initialize());
    EXPECT_EQ(e.kind(), "unreachable");
    EXPECT_NE(std::string(e.what()).find("cannot reach the online services at " + address), std::string::npos)
        << e.what();
}

TEST_F(SignIn, NoTokenReachesTheLog) {
    auto game = Game();
    game->SignIn();
    game->Await(game->auth.UpdatePlayerName("Quiet"));
    const std::string token = game->auth.AccessToken();
    // An empty token would be found at position 0 of any text, and the searches below would then
    // fail without telling anything about a leak.
    ASSERT_FALSE(token.empty());
    for (const auto& entry : game->log->Entries()) EXPECT_EQ(entry.text.find(token), std::string::npos);
    EXPECT_EQ(daemon->Log().find(token), std::string::npos);
}

}  // namespace
}  // namespace ta::services::test
