/*
 * Turns the daemon's argument list into a ServerConfig, or throws OptionsError with a message that
 * names the option. ParseOptions splits each argument into a name and perhaps a value, looks the
 * name up in the table from Setters(), and lets the entry found there check the text and store the
 * result. The entries share the converters Whole, Positive and Seconds, so ranges and error
 * wording stay alike. Rules that span two options are applied after the loop, when all arguments
 * have been read.
 */
#include "services/server/Options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace ta::services {
namespace {

// Accepts the text only if the whole of it is a number that fits T and lies within min and max,
// both included. from_chars skips no leading blanks and takes no plus sign, and for an unsigned T
// no minus sign either. For a 16-bit port, "70000" comes back as an out-of-range error, while
// "80x" parses as 80 but leaves end short of the text's end; both throw.
template <class T>
T Whole(const std::string& name, const std::string& text, T min, T max) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max)
        throw OptionsError(name + " wants a whole number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ", not '" + text + "'");
    return value;
}

// from_chars also reads "inf" and "nan" as doubles, so the isfinite test is needed besides the
// sign test. Zero is refused too: these values serve as rates and time spans.
double Positive(const std::string& name, const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
        throw OptionsError(name + " wants a positive number, not '" + text + "'");
    return value;
}

Duration Seconds(const std::string& name, const std::string& text) {
    const double seconds = Positive(name, text);
    // Rounds to the nearest millisecond: "2.5" gives 2500, and "0.0004" gives 0.4, which rounds to
    // 0 and is refused by the next check although Positive let it through.
    const auto ms = static_cast<Duration::rep>(std::llround(seconds * 1000));
    if (ms < 1) throw OptionsError(name + " must be at least 0.001 seconds");
    return Duration(ms);
}

using Setter = std::function<void(ServerConfig&, const std::string& name, const std::string& value)>;

// The table is built once, on the first call, and then shared. Each entry receives the option's
// name besides its value so that the converters can put it into their messages. An entry here
// always takes a value; the flags without one are handled in ParseOptions before the lookup.
const std::map<std::string, Setter>& Setters() {
    static const std::map<std::string, Setter> setters = {
        {"--listen", [](ServerConfig& c, auto&, auto& v) { c.listenAddress = v; }},
        {"--http-port",
         [](ServerConfig& c, auto& n, auto& v) { c.httpPort = Whole<std::uint16_t>(n, v, 0, 65535); }},
        {"--relay-port",
         [](ServerConfig& c, auto& n, auto& v) { c.relayPort = Whole<std::uint16_t>(n, v, 0, 65535); }},
        {"--relay-address", [](ServerConfig& c, auto&, auto& v) { c.relayAddress = v; }},
        {"--db", [](ServerConfig& c, auto&, auto& v) { c.dbPath = v; }},
        {"--lobby-expiry", [](ServerConfig& c, auto& n, auto& v) { c.lobbyExpiry = Seconds(n, v); }},
        {"--lobby-delete-after",
         [](ServerConfig& c, auto& n, auto& v) { c.lobbyDeleteAfter = Seconds(n, v); }},
        {"--bind-timeout",
         [](ServerConfig& c, auto& n, auto& v) { c.allocationBindTimeout = Seconds(n, v); }},
        {"--rate-limit", [](ServerConfig& c, auto& n, auto& v) { c.rateLimit.perSecond = Positive(n, v); }},
        {"--rate-burst",
         [](ServerConfig& c, auto& n, auto& v) { c.rateLimit.burst = Whole<int>(n, v, 1, 1'000'000'000); }},
        {"--signin-rate",
         [](ServerConfig& c, auto& n, auto& v) { c.signInLimit.perSecond = Positive(n, v); }},
        {"--signin-burst",
         [](ServerConfig& c, auto& n, auto& v) { c.signInLimit.burst = Whole<int>(n, v, 1, 1'000'000'000); }},
        {"--lobbies-per-player",
         [](ServerConfig& c, auto& n, auto& v) { c.lobbiesPerPlayer = Whole<std::size_t>(n, v, 2, 1'000'000); }},
        {"--max-body",
         [](ServerConfig& c, auto& n, auto& v) { c.maxBodyBytes = Whole<std::size_t>(n, v, 1, 64 << 20); }},
        {"--http-threads",
         [](ServerConfig& c, auto& n, auto& v) { c.httpThreads = Whole<std::size_t>(n, v, 1, 1024); }},
        {"--http-connections",
         [](ServerConfig& c, auto& n, auto& v) { c.httpMaxConnections = Whole<std::size_t>(n, v, 1, 1'000'000); }},
        {"--http-connections-per-address",
         [](ServerConfig& c, auto& n, auto& v) {
             c.httpConnectionsPerAddress = Whole<std::size_t>(n, v, 1, 1'000'000);
         }},
        {"--request-timeout", [](ServerConfig& c, auto& n, auto& v) { c.requestTimeout = Seconds(n, v); }},
        {"--keep-alive-timeout", [](ServerConfig& c, auto& n, auto& v) { c.keepAliveTimeout = Seconds(n, v); }},
        {"--relay-peers",
         [](ServerConfig& c, auto& n, auto& v) { c.relayMaxPeers = Whole<std::size_t>(n, v, 1, 4095); }},
    };
    return setters;
}

}  // namespace

// Arguments are applied from left to right, so when an option is repeated the last value wins. An
// empty list yields the ServerConfig defaults, except that the deletion time is still derived from
// the expiry.
Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    bool deleteAfterGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only the first '=' splits, so "--db=a=b" gives the name "--db" and the value "a=b".
        // "--db=" gives an empty value, which still counts as given and does not pull in the next
        // argument.
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "--help" || name == "-h") {
            // Parsing goes on after this, so an unknown option or a bad value elsewhere on the
            // line still throws instead of returning with help set.
            options.help = true;
            continue;
        }
        if (name == "--verbose") {
            options.config.logLevel = LogLevel::Debug;
            continue;
        }
        const auto setter = Setters().find(name);
        if (setter == Setters().end()) throw OptionsError("unknown option '" + name + "'");
        if (!value) {
            if (i + 1 >= args.size()) throw OptionsError(name + " needs a value");
            // Advancing i consumes the value, so the loop does not read it as an option name next.
            // The argument is taken as it stands, even when it begins with "--".
            value = args[++i];
        }
        setter->second(options.config, name, *value);
        // Remembers that the user chose the deletion time, since the config value alone cannot
        // tell a chosen time from the default one.
        deleteAfterGiven = deleteAfterGiven || name == "--lobby-delete-after";
    }
    // A shortened expiry should not leave lobbies lingering for the default minute.
    if (!deleteAfterGiven) options.config.lobbyDeleteAfter = options.config.lobbyExpiry * 2;
    // Checked after the loop so that the order of the two options does not matter. An expiry of 90
    // seconds alone gives a deletion time of 180; together with a deletion time of 60 it is
    // refused, and equal times pass.
    if (options.config.lobbyDeleteAfter < options.config.lobbyExpiry)
        throw OptionsError("--lobby-delete-after must not be shorter than --lobby-expiry");
    return options;
}

// The defaults and option names below are plain text, tied to neither ServerConfig nor Setters(),
// so a change in either has to be repeated here by hand.
std::string UsageText() {
    return R"(usage: tankarena-services [options]

Tank Arena's online services: anonymous sign-in and player names, relay
allocations with join codes, a UDP relay and lobbies, behind one JSON REST API.

  --listen ADDRESS         IPv4 address for HTTP and the relay (default 127.0.0.1)
  --http-port PORT         REST API port; 0 picks a free one (default 7780)
  --relay-port PORT        UDP relay port; 0 picks a free one (default 7781)
  --relay-address ADDRESS  relay IPv4 address given to players (default: the
                           listen address, or 127.0.0.1 when listening on 0.0.0.0)
  --db PATH                SQLite file for players and names, ":memory:" for
                           none (default tankarena-services.db)
  --lobby-expiry SECONDS   a lobby without heartbeat is unlisted after this (30)
  --lobby-delete-after SECONDS
                           ... and deleted after this (twice the expiry)
  --bind-timeout SECONDS   time for a host or client to bind to the relay (10)
  --rate-limit PER_SECOND  sustained requests per player (10)
  --rate-burst COUNT       requests per player at once (30)
  --signin-rate PER_SECOND sustained sign-ins from everyone together (100)
  --signin-burst COUNT     sign-ins from everyone at once (200)
  --lobbies-per-player COUNT
                           lobbies one player may host at once, 2 or more (2)
  --max-body BYTES         largest request body (16384)
  --http-threads COUNT     HTTP worker threads (default: one per core, at least 4)
  --http-connections COUNT most HTTP connections at once (2048)
  --http-connections-per-address COUNT
                           most HTTP connections from one address (64)
  --request-timeout SECONDS
                           time for a request's head and body to arrive whole (10)
  --keep-alive-timeout SECONDS
                           an idle HTTP connection is closed after this (5)
  --relay-peers COUNT      most relay connections at once (1024)
  --verbose                log every request
  --help                   show this text

Logs go to standard error. SIGINT or SIGTERM stops the daemon cleanly.
)";
}

}  // namespace ta::services
