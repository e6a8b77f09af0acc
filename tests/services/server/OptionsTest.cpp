/*
 * Checks how command line arguments become a server configuration. The arguments come as a list
 * without the program name, and the parser returns the finished options or throws OptionsError.
 * The tests cover the values used when nothing is given, the field each option sets, and input
 * that must be refused. Some fields depend on others, such as the time to deletion on the lobby
 * expiry, so options are also tried in combination.
 */
#include "services/server/Options.h"

#include <gtest/gtest.h>

namespace ta::services {
namespace {

using std::chrono::milliseconds;

TEST(Options, DefaultsServeLoopbackOnTheKnownPorts) {
    const Options o = ParseOptions({});
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.config.listenAddress, "127.0.0.1");
    EXPECT_EQ(o.config.httpPort, kDefaultHttpPort);
    EXPECT_EQ(o.config.relayPort, kDefaultRelayPort);
    EXPECT_EQ(o.config.lobbyExpiry, milliseconds(30'000));
    EXPECT_EQ(o.config.lobbyDeleteAfter, milliseconds(60'000));
    EXPECT_EQ(o.config.allocationBindTimeout, milliseconds(10'000));
    EXPECT_EQ(o.config.logLevel, LogLevel::Info);
}

TEST(Options, EachOptionSetsItsField) {
    // Mixes both spellings, a value as the next argument and a value after an equals sign, so each
    // form is parsed next to the other. The final --verbose takes no value.
    const Options o = ParseOptions({"--listen",
                                    "0.0.0.0",
                                    "--http-port=0",
                                    "--relay-port",
                                    "9000",
                                    "--relay-address",
                                    "192.0.2.7",
                                    "--db",
                                    ":memory:",
                                    "--lobby-expiry",
                                    "0.25",
                                    "--bind-timeout",
                                    "2",
                                    "--rate-limit",
                                    "0.5",
                                    "--rate-burst",
                                    "4",
                                    "--max-body",
                                    "100",
                                    "--http-threads",
                                    "3",
                                    "--relay-peers",
                                    "64",
                                    "--verbose"});
    EXPECT_EQ(o.config.listenAddress, "0.0.0.0");
    EXPECT_EQ(o.config.httpPort, 0);
    EXPECT_EQ(o.config.relayPort, 9000);
    EXPECT_EQ(o.config.relayAddress, "192.0.2.7");
    EXPECT_EQ(o.config.dbPath, ":memory:");
    // Durations are given in seconds and may have a fraction: 0.25 becomes 250 ms, not 0.
    EXPECT_EQ(o.config.lobbyExpiry, milliseconds(250));
    // Not given on the command line, so it is derived as twice the expiry, 2 x 250 = 500 ms. This
    // is the same ratio as the defaults of 30 s and 60 s.
    EXPECT_EQ(o.config.lobbyDeleteAfter, milliseconds(500)) << "follows a shortened expiry";
    EXPECT_EQ(o.config.allocationBindTimeout, milliseconds(2000));
    // 0.5 has an exact binary form, so comparing for equality holds here; a value such as 0.1
    // would need more care.
    EXPECT_EQ(o.config.rateLimit.perSecond, 0.5);
    EXPECT_EQ(o.config.rateLimit.burst, 4);
    EXPECT_EQ(o.config.maxBodyBytes, 100u);
    EXPECT_EQ(o.config.httpThreads, 3u);
    EXPECT_EQ(o.config.relayMaxPeers, 64u);
    EXPECT_EQ(o.config.logLevel, LogLevel::Debug);
    EXPECT_TRUE(ParseOptions({"--help"}).help);
    // A value that is given explicitly wins over the derived one.
    EXPECT_EQ(ParseOptions({"--lobby-expiry", "1", "--lobby-delete-after", "5"}).config.lobbyDeleteAfter,
              milliseconds(5000));
}

TEST(Options, RefusesWhatItCannotUse) {
    // Covers an unknown option, a missing value, ports just outside 0 to 65535, digits followed by
    // letters, and durations that are zero, negative, infinite or not numbers. In the last case
    // each value is fine alone, but a lobby would be deleted at 5 s while it may still be listed
    // until 10 s, so the pair is refused.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "1"},
        {"--http-port"},
        {"--http-port", "65536"},
        {"--http-port", "-1"},
        {"--relay-port", "12ab"},
        {"--lobby-expiry", "0"},
        {"--lobby-expiry", "-3"},
        {"--lobby-expiry", "soon"},
        {"--bind-timeout", "inf"},
        {"--rate-burst", "0"},
        {"--lobby-expiry", "10", "--lobby-delete-after", "5"},
    };
    for (const auto& args : cases) {
        // Names the first option in a failure message; cases that share an option have to be told
        // apart by their values.
        SCOPED_TRACE(args.front());
        EXPECT_THROW(ParseOptions(args), OptionsError);
    }
}

}  // namespace
}  // namespace ta::services
