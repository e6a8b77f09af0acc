/*
 * Turns the API's request and answer structs into JSON text and back. Writing builds a json value
 * and passes it through Dump; reading goes through Read, which parses the text into an object and
 * hands a Fields view of it to a lambda that copies out typed values. A field that does not fit
 * ends in a ProtocolError naming it by its path. Fields read before the bad one are already stored
 * by then, so out may be half filled after an exception.
 */
#include <limits>

#include <nlohmann/json.hpp>

#include "services/protocol/Api.h"
#include "services/protocol/Base64.h"

namespace ta::services {
namespace {

using nlohmann::json;

// Turns the library's parse exceptions into ProtocolError, so callers handle one type; an array or
// a bare number parses but is refused.
json ParseObject(std::string_view text) {
    json value;
    try {
        value = json::parse(text);
    } catch (const json::exception&) {
        throw ProtocolError("body is not valid JSON");
    }
    if (!value.is_object()) throw ProtocolError("body must be a JSON object");
    return value;
}

// Reads typed fields of one object, naming the field (with its path) in every failure.
class Fields {
public:
    // Keeps only a reference to object, so the json must outlive this view. The path is empty at
    // the top level and ends in a dot below it.
    Fields(const json& object, std::string path) : object_(object), path_(std::move(path)) {}

    // An explicit null counts as missing, so an optional field may be sent either way and Need
    // refuses both.
    const json* Find(const char* key) const {
        const auto it = object_.find(key);
        return it == object_.end() || it->is_null() ? nullptr : &*it;
    }

    const json& Need(const char* key) const {
        const json* v = Find(key);
        if (!v) throw ProtocolError("missing field '" + Name(key) + "'");
        return *v;
    }

    std::string String(const char* key) const {
        const json& v = Need(key);
        if (!v.is_string()) throw Wrong(key, "a string");
        return v.get<std::string>();
    }

    // Absent and null give nothing, but a present value of another type still throws from String.
    std::optional<std::string> OptionalString(const char* key) const {
        if (!Find(key)) return std::nullopt;
        return String(key);
    }

    std::int32_t Int(const char* key) const {
        const json& v = Need(key);
        // A number written as 5.0 is parsed as floating point and refused here.
        if (!v.is_number_integer()) throw Wrong(key, "a whole number");
        // The parser stores non-negative numbers as unsigned, and they need their own check:
        // 18446744073709551615 read as int64 would become -1 and pass the range test.
        if (v.is_number_unsigned()) {
            if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                throw Wrong(key, "a 32-bit whole number");
        } else {
            const auto n = v.get<std::int64_t>();
            if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
                throw Wrong(key, "a 32-bit whole number");
        }
        return static_cast<std::int32_t>(v.get<std::int64_t>());
    }

    // The fallback covers only a missing or null field: a 1 in place of true still throws, and
    // without a fallback Need reports the gap.
    bool Bool(const char* key, std::optional<bool> fallback = std::nullopt) const {
        if (!Find(key) && fallback) return *fallback;
        const json& v = Need(key);
        if (!v.is_boolean()) throw Wrong(key, "true or false");
        return v.get<bool>();
    }

    // A value that is not a string fails in String; text that DecodeBase64 rejects gets the base64
    // message.
    Bytes Binary(const char* key) const {
        auto bytes = DecodeBase64(String(key));
        if (!bytes) throw Wrong(key, "base64");
        return *bytes;
    }

    // The added dot makes a field of the child report as, for example, 'relayServer.host'.
    Fields Object(const char* key) const {
        const json& v = Need(key);
        if (!v.is_object()) throw Wrong(key, "an object");
        return Fields(v, Name(key) + ".");
    }

    // Items are checked as they are reached, so read may have run for earlier ones before a bad
    // one throws. The path grows with each level: a bad id in a lobby list reports as
    // 'results[0].players[1].id'.
    template <class F>
    void ForEachObject(const char* key, F&& read) const {
        const json& v = Need(key);
        if (!v.is_array()) throw Wrong(key, "an array");
        for (std::size_t i = 0; i < v.size(); ++i) {
            const std::string item = Name(key) + "[" + std::to_string(i) + "]";
            if (!v[i].is_object()) throw ProtocolError("field '" + item + "' must be an object");
            read(Fields(v[i], item + "."));
        }
    }

    std::string Name(const char* key) const { return path_ + key; }

private:
    // Returns the exception instead of throwing it, so the throw stays visible at each check.
    ProtocolError Wrong(const char* key, const char* what) const {
        return ProtocolError("field '" + Name(key) + "' must be " + what);
    }

    const json& object_;
    std::string path_;
};

template <class F>
void Read(std::string_view text, F&& read) {
    // This value lives until read returns, which keeps the references inside Fields valid; a
    // Fields must not be kept beyond the lambda.
    const json object = ParseObject(text);
    read(Fields(object, ""));
}

std::string B64(const Bytes& b) {
    return EncodeBase64(b);
}

// Shared by the plain allocation and the join answer, which adds one more key to the same object.
json AllocationObject(const Allocation& v) {
    return {{"allocationId", v.allocationId},
            {"relayServer", {{"host", v.relayServer.host}, {"port", v.relayServer.port}}},
            {"allocationIdBytes", B64(v.allocationIdBytes)},
            {"key", B64(v.key)},
            {"connectionData", B64(v.connectionData)}};
}

void ReadAllocation(const Fields& f, Allocation& out) {
    out.allocationId = f.String("allocationId");
    const Fields server = f.Object("relayServer");
    out.relayServer.host = server.String("host");
    const std::int32_t port = server.Int("port");
    // Checked before the narrowing cast, which would turn 70000 into 4464.
    if (port < 0 || port > 65535) throw ProtocolError("field 'relayServer.port' must be a port number");
    out.relayServer.port = static_cast<std::uint16_t>(port);
    out.allocationIdBytes = f.Binary("allocationIdBytes");
    out.key = f.Binary("key");
    out.connectionData = f.Binary("connectionData");
}

json LobbyObject(const Lobby& v) {
    // Starts as an array so that a lobby without players is written as [] and not as null, which
    // the reader would refuse as missing.
    json players = json::array();
    for (const auto& p : v.players) players.push_back({{"id", p.id}});
    return {{"id", v.id},
            {"name", v.name},
            {"maxPlayers", v.maxPlayers},
            {"isPrivate", v.isPrivate},
            {"hostId", v.hostId},
            {"players", std::move(players)},
            {"created", v.created},
            {"lastHeartbeat", v.lastHeartbeat}};
}

void ReadLobby(const Fields& f, Lobby& out) {
    out.id = f.String("id");
    out.name = f.String("name");
    out.maxPlayers = f.Int("maxPlayers");
    out.isPrivate = f.Bool("isPrivate");
    out.hostId = f.String("hostId");
    // Without this a reused out would keep its old players in front of the new ones.
    out.players.clear();
    f.ForEachObject("players", [&](const Fields& p) { out.players.push_back({p.String("id")}); });
    out.created = f.String("created");
    out.lastHeartbeat = f.String("lastHeartbeat");
}

// Replacing bad UTF-8 keeps an answer from failing on a byte the input check let through.
std::string Dump(const json& j) {
    // Bad bytes come out as U+FFFD, so such text does not read back unchanged; -1 keeps the output
    // on one line.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string ToJson(const SignInAnswer& v) {
    return Dump({{"playerId", v.playerId}, {"sessionToken", v.sessionToken}, {"playerName", v.playerName}});
}
std::string ToJson(const PlayerAnswer& v) {
    return Dump({{"playerId", v.playerId}, {"playerName", v.playerName}});
}
std::string ToJson(const NameRequest& v) {
    return Dump({{"name", v.name}});
}
std::string ToJson(const NameAnswer& v) {
    return Dump({{"playerName", v.playerName}});
}
std::string ToJson(const AllocationRequest& v) {
    json j = {{"maxConnections", v.maxConnections}};
    // No region leaves the key out, which OptionalString reads back as nothing.
    if (v.region) j["region"] = *v.region;
    return Dump(j);
}
std::string ToJson(const Allocation& v) {
    return Dump(AllocationObject(v));
}
std::string ToJson(const JoinCodeAnswer& v) {
    return Dump({{"joinCode", v.joinCode}});
}
std::string ToJson(const JoinRequest& v) {
    return Dump({{"joinCode", v.joinCode}});
}
std::string ToJson(const JoinAllocation& v) {
    json j = AllocationObject(v.allocation);
    // Sits beside the allocation's own keys, in the flat layout that the matching FromJson reads.
    j["hostConnectionData"] = B64(v.hostConnectionData);
    return Dump(j);
}
std::string ToJson(const LobbyCreateRequest& v) {
    return Dump({{"name", v.name}, {"maxPlayers", v.maxPlayers}, {"isPrivate", v.isPrivate}});
}
std::string ToJson(const Lobby& v) {
    return Dump(LobbyObject(v));
}
std::string ToJson(const LobbyList& v) {
    json results = json::array();
    for (const auto& lobby : v.results) results.push_back(LobbyObject(lobby));
    return Dump({{"results", std::move(results)}});
}
std::string ToJson(const ErrorAnswer& v) {
    return Dump({{"error", v.error}, {"message", v.message}});
}

void FromJson(std::string_view text, SignInAnswer& out) {
    Read(text, [&](const Fields& f) {
        out.playerId = f.String("playerId");
        out.sessionToken = f.String("sessionToken");
        out.playerName = f.String("playerName");
    });
}
void FromJson(std::string_view text, PlayerAnswer& out) {
    Read(text, [&](const Fields& f) {
        out.playerId = f.String("playerId");
        out.playerName = f.String("playerName");
    });
}
void FromJson(std::string_view text, NameRequest& out) {
    Read(text, [&](const Fields& f) { out.name = f.String("name"); });
}
void FromJson(std::string_view text, NameAnswer& out) {
    Read(text, [&](const Fields& f) { out.playerName = f.String("playerName"); });
}
void FromJson(std::string_view text, AllocationRequest& out) {
    Read(text, [&](const Fields& f) {
        out.maxConnections = f.Int("maxConnections");
        out.region = f.OptionalString("region");
    });
}
void FromJson(std::string_view text, Allocation& out) {
    Read(text, [&](const Fields& f) { ReadAllocation(f, out); });
}
void FromJson(std::string_view text, JoinCodeAnswer& out) {
    Read(text, [&](const Fields& f) { out.joinCode = f.String("joinCode"); });
}
void FromJson(std::string_view text, JoinRequest& out) {
    Read(text, [&](const Fields& f) { out.joinCode = f.String("joinCode"); });
}
void FromJson(std::string_view text, JoinAllocation& out) {
    Read(text, [&](const Fields& f) {
        // Takes the same f as the line below, since the allocation's fields are not nested under a
        // key of their own.
        ReadAllocation(f, out.allocation);
        out.hostConnectionData = f.Binary("hostConnectionData");
    });
}
void FromJson(std::string_view text, LobbyCreateRequest& out) {
    Read(text, [&](const Fields& f) {
        out.name = f.String("name");
        out.maxPlayers = f.Int("maxPlayers");
        // Leaving isPrivate out of a create request means false, while ReadLobby insists on the
        // field.
        out.isPrivate = f.Bool("isPrivate", false);
    });
}
void FromJson(std::string_view text, Lobby& out) {
    Read(text, [&](const Fields& f) { ReadLobby(f, out); });
}
void FromJson(std::string_view text, LobbyList& out) {
    Read(text, [&](const Fields& f) {
        out.results.clear();
        // emplace_back returns the new element and ReadLobby fills it in place, so a lobby that
        // fails midway stays as the last, partly filled one.
        f.ForEachObject("results", [&](const Fields& item) { ReadLobby(item, out.results.emplace_back()); });
    });
}
void FromJson(std::string_view text, ErrorAnswer& out) {
    // Both fields are required; RefusalOf catches the throw and falls back to its generic text.
    Read(text, [&](const Fields& f) {
        out.error = f.String("error");
        out.message = f.String("message");
    });
}

}  // namespace ta::services
