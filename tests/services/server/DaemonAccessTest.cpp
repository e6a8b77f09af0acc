// Sign-in, names, the refusals of bad input and missing rights, rate limits and
// restarts, against the real executable.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "ApiClient.h"
#include "DaemonProcess.h"
#include "services/protocol/Base64.h"

namespace ta::services::test {
namespace {

std::string NameBody(const std::string& name) {
    return ToJson(NameRequest{name});
}

// A refusal: its status, and the API's error form with the kind and a message.
void ExpectRefused(const HttpAnswer& answer, int status, const std::string& kind) {
    EXPECT_EQ(answer.status, status) << answer.body;
    ErrorAnswer error;
    // The variable is declared outside the macro so that the parsed value is still there
    // afterwards. A body in another form leaves only this helper, and the caller's loop goes on
    // with its next case.
    ASSERT_NO_THROW(error = FromJson<ErrorAnswer>(answer.body)) << answer.body;
    EXPECT_EQ(error.error, kind);
    EXPECT_FALSE(error.message.empty());
}

// Each test gets its own daemon with a fresh in-memory database, so players and names from one
// test are never seen by another.
class DaemonAccess : public ::testing::Test {
protected:
    // The daemon must be declared before the client: the client needs its port to be built, and is
    // destroyed first, so its connection is gone when the daemon's destructor stops the process
    // and checks the exit status.
    DaemonProcess daemon;
    ApiClient api{"127.0.0.1", daemon.HttpPort()};

    // Run after hostile input: one call that needs no token and one full sign-in, so both bare
    // HTTP and player creation are shown to work still.
    void ExpectStillServing() {
        EXPECT_EQ(api.Call("GET", "/generate_204").status, 204);
        EXPECT_NO_THROW(api.SignIn());
    }
};

TEST_F(DaemonAccess, SignInGivesAPlayerWhoseNameIsStoredWithASuffix) {
    const SignInAnswer me = api.SignIn();
    EXPECT_EQ(me.playerId.size(), 28u);
    // Six bits go into a character, and 256 / 6 rounds up to 43; with '=' padding the length would
    // be 44.
    EXPECT_EQ(me.sessionToken.size(), 43u);  // 256 random bits, base64url
    // Anonymous sign-in has no memory of the caller: a second one from the same client makes
    // another player.
    EXPECT_NE(api.SignIn().playerId, me.playerId);

    const HttpAnswer renamed = api.Call("PUT", "/v1/players/me/name", NameBody("Tank"), me.sessionToken);
    ASSERT_EQ(renamed.status, 200) << renamed.body;
    EXPECT_EQ(renamed.contentType, "application/json");
    const std::string stored = FromJson<NameAnswer>(renamed.body).playerName;
    // The whole string has to match, so Tank#0042 passes while Tank#42 or a bare Tank does not.
    EXPECT_TRUE(std::regex_match(stored, std::regex("Tank#[0-9]{4}"))) << stored;

    // Reading the player back with the same token shows that the name was stored, not merely
    // echoed in the answer to the PUT.
    const auto mine = FromJson<PlayerAnswer>(api.Call("GET", "/v1/players/me", "", me.sessionToken).body);
    EXPECT_EQ(mine.playerId, me.playerId);
    EXPECT_EQ(mine.playerName, stored);
}

TEST_F(DaemonAccess, ANameThatLooksLikeSqlIsStoredVerbatim) {
    const SignInAnswer me = api.SignIn();
    // Names with spaces are refused, so empty SQL comments separate the words here. At 33
    // characters the name also stays below the length that is refused, and nothing but its content
    // is put to the test.
    const std::string name = "Bob');DROP/**/TABLE/**/players;--";
    const HttpAnswer renamed = api.Call("PUT", "/v1/players/me/name", NameBody(name), me.sessionToken);
    ASSERT_EQ(renamed.status, 200) << renamed.body;
    const auto mine = FromJson<PlayerAnswer>(api.Call("GET", "/v1/players/me", "", me.sessionToken).body);
    // Only the front is compared, because the stored name carries a suffix after the requested
    // one.
    EXPECT_EQ(mine.playerName.substr(0, name.size()), name);
    ExpectStillServing();
}

TEST_F(DaemonAccess, RefusesBadInputWithAStatusAndAMessage) {
    const SignInAnswer me = api.SignIn();
    const std::string token = me.sessionToken;
    struct Case {
        const char* what;
        std::string method, path, body, token;
        int status;
        const char* kind;
    };
    // Each case is meant to fail for one reason. The forged token has the right length of 43, so
    // length alone cannot give it away, while "x" does not even have the form. A name of 51
    // characters is a bad request, but one of 20000 is answered with 413, so the body's size is
    // judged before the name. The code "O0O0" uses characters that join codes never contain, and
    // still gets the same 404 as a well-formed code that nobody holds.
    const std::vector<Case> cases = {
        {"no token", "GET", "/v1/players/me", "", "", 401, "unauthorized"},
        {"forged token", "GET", "/v1/players/me", "", std::string(43, 'A'), 401, "unauthorized"},
        {"token of another form", "GET", "/v1/lobbies", "", "x", 401, "unauthorized"},
        {"malformed JSON", "PUT", "/v1/players/me/name", "{\"name\": ", token, 400, "bad_request"},
        {"not an object", "PUT", "/v1/players/me/name", "[\"Tank\"]", token, 400, "bad_request"},
        {"missing field", "PUT", "/v1/players/me/name", "{}", token, 400, "bad_request"},
        {"wrong type", "PUT", "/v1/players/me/name", "{\"name\": 7}", token, 400, "bad_request"},
        {"empty name", "PUT", "/v1/players/me/name", NameBody(""), token, 400, "bad_request"},
        {"name with a space", "PUT", "/v1/players/me/name", NameBody("Big Tank"), token, 400, "bad_request"},
        {"name too long", "PUT", "/v1/players/me/name", NameBody(std::string(51, 'x')), token, 400,
         "bad_request"},
        {"oversized body", "PUT", "/v1/players/me/name", NameBody(std::string(20000, 'x')), token, 413,
         "payload_too_large"},
        {"unknown endpoint", "GET", "/v1/nothing", "", token, 404, "not_found"},
        {"too few connections", "POST", "/v1/relay/allocations", "{\"maxConnections\": 0}", token, 400,
         "bad_request"},
        {"too many connections", "POST", "/v1/relay/allocations", "{\"maxConnections\": 101}", token, 400,
         "bad_request"},
        {"fractional connections", "POST", "/v1/relay/allocations", "{\"maxConnections\": 1.5}", token, 400,
         "bad_request"},
        {"unknown allocation", "POST", "/v1/relay/allocations/nope/joincode", "", token, 404, "not_found"},
        {"unknown join code", "POST", "/v1/relay/join", "{\"joinCode\": \"ZZZZZZ\"}", token, 404,
         "not_found"},
        {"impossible join code", "POST", "/v1/relay/join", "{\"joinCode\": \"O0O0\"}", token, 404,
         "not_found"},
        {"lobby too large", "POST", "/v1/lobbies", "{\"name\": \"A\", \"maxPlayers\": 101}", token, 400,
         "bad_request"},
        {"lobby without name", "POST", "/v1/lobbies", "{\"maxPlayers\": 4}", token, 400, "bad_request"},
        {"lobby count out of range", "GET", "/v1/lobbies?count=0", "", token, 400, "bad_request"},
        {"unknown lobby", "GET", "/v1/lobbies/nope", "", token, 404, "not_found"},
    };
    for (const Case& c : cases) {
        // The checks sit in a shared helper, so without the trace a failure would not tell which
        // case it belongs to.
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = api.Call(c.method, c.path, c.body, c.token);
        ExpectRefused(answer, c.status, c.kind);
    }
    ExpectStillServing();
    // The refused renames changed nothing.
    const auto mine = FromJson<PlayerAnswer>(api.Call("GET", "/v1/players/me", "", token).body);
    // Sign-in already gives a name, which serves as the value to compare with.
    EXPECT_EQ(mine.playerName, me.playerName);
}

// The body limit holds only while the daemon knows a body's size before reading it:
// chunks of unknown total, or a small compressed body that inflates, must not get past it.
TEST_F(DaemonAccess, RefusesBodiesWhoseSizeIsNotKnownUpFront) {
    const SignInAnswer me = api.SignIn();
    const std::string rename = "/v1/players/me/name";
    struct Case {
        const char* what;
        BodyForm form;
        std::string method, path, body;
        int status;
        const char* kind;
    };
    // The form of the body is refused, not its size: a small valid rename fails just like the huge
    // one, and chunks are turned down even on a GET. Two million equal characters shrink to a few
    // kilobytes under gzip, so a check of the Content-Length alone would let them through.
    const std::vector<Case> cases = {
        {"chunks past the limit", BodyForm::chunked, "PUT", rename, NameBody(std::string(200'000, 'x')), 411,
         "length_required"},
        {"a few chunks", BodyForm::chunked, "PUT", rename, NameBody("Tank"), 411, "length_required"},
        {"chunks on a query", BodyForm::chunked, "GET", "/v1/lobbies", std::string(200'000, 'x'), 411,
         "length_required"},
        {"gzip that inflates past the limit", BodyForm::gzip, "PUT", rename,
         NameBody(std::string(2'000'000, 'x')), 415, "unsupported_encoding"},
        {"gzip of a small body", BodyForm::gzip, "PUT", rename, NameBody("Tank"), 415, "unsupported_encoding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Send is used instead of Call because it writes the whole request before reading, and
        // because it alone reports whether the server closed the connection.
        const HttpAnswer answer = api.Send(c.form, c.method, c.path, c.body, me.sessionToken);
        ExpectRefused(answer, c.status, c.kind);
        // The unread body must not be taken for the next request on the connection.
        EXPECT_TRUE(answer.closedAfter);
    }
    ExpectStillServing();
    const auto mine = FromJson<PlayerAnswer>(api.Call("GET", "/v1/players/me", "", me.sessionToken).body);
    // Two of the bodies hold the valid name Tank, so a daemon that refused them but still acted on
    // them would show up here.
    EXPECT_EQ(mine.playerName, me.playerName);
}

// Header lines that never end must not make the daemon hold them all.
TEST_F(DaemonAccess, AnswersARequestWhoseHeadersGoOnAndOn) {
    // 64 << 20 is 67108864 bytes, the most the client will send; it stops as soon as an answer
    // arrives.
    const HttpAnswer answer = api.SendHeadersWithoutEnd("/generate_204", 64 << 20);
    ExpectRefused(answer, 431, "headers_too_large");
    ExpectStillServing();
}

TEST_F(DaemonAccess, ConnectivityProbeAnswersNoContentToAnyone) {
    const HttpAnswer answer = api.Call("GET", "/generate_204");
    EXPECT_EQ(answer.status, 204);
    EXPECT_TRUE(answer.body.empty());
}

TEST(DaemonRateLimit, ABurstMeetsTheLimitOfThatPlayerOnly) {
    // With a burst of 5, calls 1 to 5 pass and call 6 is refused. If one token comes back in the
    // meantime, call 6 passes too and call 7 is refused. Eight rounds therefore leave room for a
    // refusal to be seen.
    DaemonProcess daemon({"--rate-limit", "1", "--rate-burst", "5"});
    ApiClient api("127.0.0.1", daemon.HttpPort());
    const std::string busy = api.SignIn().sessionToken;
    const std::string calm = api.SignIn().sessionToken;
    int ok = 0;
    HttpAnswer refused;
    // A default answer has status 0, so the loop runs until the first 429 is kept, or ends after
    // eight calls.
    for (int i = 0; i < 8 && refused.status == 0; ++i) {
        const HttpAnswer answer = api.Call("GET", "/v1/players/me", "", busy);
        if (answer.status == 200) ++ok;
        if (answer.status == 429) refused = answer;
    }
    // One token may have come back while the burst ran.
    EXPECT_GE(ok, 5);
    EXPECT_LE(ok, 6);
    ASSERT_EQ(refused.status, 429);
    // A missing or non-numeric header makes stoi throw, which fails the test as well. Zero would
    // tell the client to retry at once.
    EXPECT_GE(std::stoi(refused.retryAfter), 1);
    EXPECT_EQ(FromJson<ErrorAnswer>(refused.body).error, "rate_limited");
    // Both players call from the same address over the same client, so the limit has to be counted
    // by player.
    EXPECT_EQ(api.Call("GET", "/v1/players/me", "", calm).status, 200);
}

TEST(DaemonRestart, KeepsPlayersAndNames) {
    // The process id keeps test processes that run at the same time apart, since they may share a
    // seed.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ta-services-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                      "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string db = (dir / "players.db").string();
    SignInAnswer me;
    std::string stored;
    {
        // This option comes after the default in-memory database and wins; the data has to be in a
        // file to outlive the process.
        DaemonProcess daemon({"--db", db});
        {
            // The inner scope closes the client's connection before the daemon is told to stop.
            ApiClient api("127.0.0.1", daemon.HttpPort());
            me = api.SignIn();
            stored = FromJson<NameAnswer>(
                         api.Call("PUT", "/v1/players/me/name", NameBody("Tank"), me.sessionToken).body)
                         .playerName;
        }
        // The status must be checked here, since after Stop the destructor finds no process and
        // checks nothing.
        EXPECT_EQ(daemon.Stop(), 0);
    }
    {
        DaemonProcess daemon({"--db", db});
        // The token from before the restart is used again without a new sign-in, so sessions have
        // to survive along with players. The temporary client is gone at the end of the statement,
        // before Stop.
        const HttpAnswer answer =
            ApiClient("127.0.0.1", daemon.HttpPort()).Call("GET", "/v1/players/me", "", me.sessionToken);
        ASSERT_EQ(answer.status, 200) << answer.body;
        const auto mine = FromJson<PlayerAnswer>(answer.body);
        EXPECT_EQ(mine.playerId, me.playerId);
        EXPECT_EQ(mine.playerName, stored);
        EXPECT_EQ(daemon.Stop(), 0);
    }
    // Both daemons have exited by now, so no process still has the database open.
    std::filesystem::remove_all(dir);
}

TEST(DaemonLog, HoldsNoTokenKeyOrJoinCode) {
    DaemonProcess daemon({"--verbose"});
    // Held by pointer so that the connection can be closed before the daemon stops, while the
    // daemon object lives on for its log.
    auto api = std::make_unique<ApiClient>("127.0.0.1", daemon.HttpPort());
    const SignInAnswer me = api->SignIn();
    const auto grant = FromJson<Allocation>(
        api->Call("POST", "/v1/relay/allocations", "{\"maxConnections\": 2}", me.sessionToken).body);
    const auto code = FromJson<JoinCodeAnswer>(
        api->Call("POST", "/v1/relay/allocations/" + grant.allocationId + "/joincode", "", me.sessionToken)
            .body);
    api->Call("GET", "/v1/players/me", "", me.sessionToken);
    api.reset();
    EXPECT_EQ(daemon.Stop(), 0);
    // Read only after Stop, which joins the reader thread: the log is then complete, and text that
    // is absent now cannot turn up later.
    const std::string log = daemon.Log();
    // This guards the checks below: an empty log would pass them all without proving anything.
    EXPECT_NE(log.find(me.playerId), std::string::npos) << "the log should name the player";
    EXPECT_EQ(log.find(me.sessionToken), std::string::npos);
    // The key is raw bytes, so its base64 text is what the log is searched for.
    EXPECT_EQ(log.find(EncodeBase64(grant.key)), std::string::npos);
    EXPECT_EQ(log.find(code.joinCode), std::string::npos);
}

TEST(DaemonCommandLine, StopsCleanlyOnSigtermAndRefusesBadOptions) {
    DaemonProcess daemon;
    EXPECT_EQ(daemon.Stop(), 0);
    EXPECT_NE(daemon.Log().find("SIGTERM: stopping"), std::string::npos);
    // A daemon that exits on the bad option closes its standard error, which ends the
    // constructor's wait early, and the constructor then throws with the log in its message.
    EXPECT_THROW(DaemonProcess({"--http-port", "not-a-port"}), std::runtime_error);
}

}  // namespace
}  // namespace ta::services::test
