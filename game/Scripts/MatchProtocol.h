#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Math.h"
#include "net/objects/NetworkBehaviour.h"
#include "net/objects/NetworkClassTable.h"
#include "net/serialize/FixedString64Bytes.h"

// The whole traffic of a match between the host and its clients, in one place: every networked
// variable and every remote call of the five networked classes, with the names, 32-bit ids,
// directions, ownership rules and payload orders that every peer of the game must agree on.
// The classes register exactly these entries through MatchBehaviour below, which checks at compile
// time that each variable's type and each call body's fields match their row.
namespace ta::net {
class NetworkManager;
}

namespace match {

using ta::net::RpcDirection;
using Write = ta::net::NetworkVariableWritePermission;

// A payload field's encoding: float 4 bytes LE; vector three floats; double 8 bytes LE; client id
// a packed unsigned integer of 1 to 9 bytes.
enum class Field : std::uint8_t { Float, Vector3, Double, ClientId };
// A networked variable's type: bool, 32-bit signed integer, 64-byte fixed text.
enum class Kind : std::uint8_t { Bool, Int32, FixedText };

struct FieldSpec {
    std::string_view name;
    Field kind = Field::Float;
};

struct CallSpec {
    std::string_view name;
    std::uint32_t id = 0;
    RpcDirection direction = RpcDirection::ServerRpc;
    bool ownerOnly = false;  // the sender must own the object; client calls never are
    std::array<FieldSpec, 3> fields{};
    std::size_t fieldCount = 0;

    constexpr std::span<const FieldSpec> Fields() const { return {fields.data(), fieldCount}; }
};

struct VariableSpec {
    std::string_view name;
    Kind kind = Kind::Bool;
    Write write = Write::Server;
    // The value every peer constructs it with: bool and integer in `number`, text in `text`.
    std::int32_t number = 0;
    std::string_view text{};
};

struct ClassSpec {
    std::string_view typeName;
    std::span<const VariableSpec> variables;  // index = place here
    std::span<const CallSpec> calls;
};

namespace detail {
constexpr CallSpec Server(std::string_view name, std::uint32_t id, bool ownerOnly) {
    return {name, id, RpcDirection::ServerRpc, ownerOnly, {}, 0};
}
constexpr CallSpec Server(std::string_view name, std::uint32_t id, bool ownerOnly, FieldSpec a) {
    return {name, id, RpcDirection::ServerRpc, ownerOnly, {a}, 1};
}
constexpr CallSpec Server(std::string_view name, std::uint32_t id, bool ownerOnly, FieldSpec a, FieldSpec b) {
    return {name, id, RpcDirection::ServerRpc, ownerOnly, {a, b}, 2};
}
constexpr CallSpec Client(std::string_view name, std::uint32_t id, FieldSpec a) {
    return {name, id, RpcDirection::ClientRpc, false, {a}, 1};
}
constexpr CallSpec Client(std::string_view name, std::uint32_t id, FieldSpec a, FieldSpec b) {
    return {name, id, RpcDirection::ClientRpc, false, {a, b}, 2};
}
constexpr CallSpec Client(std::string_view name, std::uint32_t id, FieldSpec a, FieldSpec b, FieldSpec c) {
    return {name, id, RpcDirection::ClientRpc, false, {a, b, c}, 3};
}
constexpr bool kOwnerOnly = true;
constexpr bool kAnyone = false;
constexpr FieldSpec F(std::string_view n) { return {n, Field::Float}; }
constexpr FieldSpec V(std::string_view n) { return {n, Field::Vector3}; }
constexpr FieldSpec D(std::string_view n) { return {n, Field::Double}; }
constexpr FieldSpec Id(std::string_view n) { return {n, Field::ClientId}; }
}  // namespace detail

// ---- GameManager: the match manager, owned by the host ----------------------------------------------
namespace gm {
using namespace detail;
inline constexpr VariableSpec availableColorsIndex{"availableColorsIndex", Kind::Int32, Write::Server, 7};
inline constexpr std::array kVariables{availableColorsIndex};

//                                                    name                        id          owner only  payload
inline constexpr CallSpec SpawnHealthIconServerRPC = Server("SpawnHealthIconServerRPC", 569222762u, kOwnerOnly, F("x"), F("y"));
inline constexpr CallSpec SpawnShieldIconServerRPC = Server("SpawnShieldIconServerRPC", 103474210u, kOwnerOnly, F("x"), F("y"));
inline constexpr CallSpec SpawnCamIconServerRPC    = Server("SpawnCamIconServerRPC",    742380675u, kOwnerOnly, F("x"), F("y"));
inline constexpr CallSpec RequestColorServerRpc    = Server("RequestColorServerRpc",    3483013503u, kAnyone);
inline constexpr CallSpec SpawnHealthIconClientRPC = Client("SpawnHealthIconClientRPC", 1132649688u, F("x"), F("y"));
inline constexpr CallSpec SpawnShieldIconClientRPC = Client("SpawnShieldIconClientRPC", 2125981693u, F("x"), F("y"));
inline constexpr CallSpec SpawnCamIconClientRPC    = Client("SpawnCamIconClientRPC",    533100152u, F("x"), F("y"));
inline constexpr CallSpec RespawnClientServerRpc   = Server("RespawnClientServerRpc",   1924474306u, kAnyone, Id("clientId"));
inline constexpr CallSpec RespawnClientClientRPC   = Client("RespawnClientClientRPC",   2369849934u, Id("clientId"));
inline constexpr std::array kCalls{SpawnHealthIconServerRPC, SpawnShieldIconServerRPC, SpawnCamIconServerRPC,
                                   RequestColorServerRpc,    SpawnHealthIconClientRPC, SpawnShieldIconClientRPC,
                                   SpawnCamIconClientRPC,    RespawnClientServerRpc,   RespawnClientClientRPC};
}  // namespace gm

// ---- PlayerMovements: control of every tank, owned by its player -------------------------------------
namespace pm {
using namespace detail;
inline constexpr VariableSpec isAlive{"isAlive", Kind::Bool, Write::Owner, 0};
inline constexpr VariableSpec health{"health", Kind::Int32, Write::Owner, 100};
inline constexpr std::array kVariables{isAlive, health};

inline constexpr CallSpec FireServerRPC = Server("FireServerRPC", 2523973414u, kOwnerOnly, V("spawnPos"), V("spawnDir"));
inline constexpr CallSpec FireClientRPC = Client("FireClientRPC", 3942943694u, V("spawnPos"), V("spawnDir"), Id("id"));
inline constexpr std::array kCalls{FireServerRPC, FireClientRPC};
}  // namespace pm

// ---- FX: combat state of every tank, owned by its player ---------------------------------------------
namespace fx {
using namespace detail;
inline constexpr VariableSpec isFiring{"isFiring", Kind::Bool, Write::Owner, 0};
inline constexpr VariableSpec isShielded{"isShielded", Kind::Bool, Write::Owner, 0};
inline constexpr VariableSpec isHealing{"isHealing", Kind::Bool, Write::Owner, 0};
inline constexpr VariableSpec Username{"Username", Kind::FixedText, Write::Owner, 0, ""};
inline constexpr VariableSpec kills{"kills", Kind::Int32, Write::Server, 0};
inline constexpr VariableSpec deaths{"deaths", Kind::Int32, Write::Server, 0};
inline constexpr VariableSpec color{"color", Kind::FixedText, Write::Server, 0, ""};
inline constexpr std::array kVariables{isFiring, isShielded, isHealing, Username, kills, deaths, color};

inline constexpr CallSpec SendDeathServerRPC = Server("SendDeathServerRPC", 3761319882u, kOwnerOnly, Id("playerId"));
inline constexpr CallSpec SendKillServerRPC  = Server("SendKillServerRPC",  3177636019u, kOwnerOnly, Id("shooterId"));
inline constexpr CallSpec ExplodeServerRPC   = Server("ExplodeServerRPC",   3007539579u, kOwnerOnly, V("pos"));
inline constexpr CallSpec ExplodeClientRPC   = Client("ExplodeClientRPC",   2544489187u, V("pos"));
inline constexpr std::array kCalls{SendDeathServerRPC, SendKillServerRPC, ExplodeServerRPC, ExplodeClientRPC};
}  // namespace fx

// ---- RuntimeMenu: the in-match menu, owned by the host -----------------------------------------------
namespace rm {
inline constexpr VariableSpec serverDisconnected{"serverDisconnected", Kind::Bool, Write::Server, 0};
inline constexpr std::array kVariables{serverDisconnected};
}  // namespace rm

// ---- PingerScript: the ping indicator, owned by the host ---------------------------------------------
namespace ping {
using namespace detail;
inline constexpr CallSpec PingClientsServerRpc = Server("PingClientsServerRpc", 269929844u, kOwnerOnly);
inline constexpr CallSpec PingCLientClientRpc  = Client("PingCLientClientRpc",  285442330u, D("pingStartTime"));
inline constexpr std::array kCalls{PingClientsServerRpc, PingCLientClientRpc};
}  // namespace ping

inline constexpr ClassSpec kGameManager{"GameManager", gm::kVariables, gm::kCalls};
inline constexpr ClassSpec kPlayerMovements{"PlayerMovements", pm::kVariables, pm::kCalls};
inline constexpr ClassSpec kFX{"FX", fx::kVariables, fx::kCalls};
inline constexpr ClassSpec kRuntimeMenu{"RuntimeMenu", rm::kVariables, {}};
inline constexpr ClassSpec kPingerScript{"PingerScript", {}, ping::kCalls};
inline constexpr std::array kClasses{kGameManager, kPlayerMovements, kFX, kRuntimeMenu, kPingerScript};

// ---- from the table to C++ types ---------------------------------------------------------------------
template <Field F> struct FieldType;
template <> struct FieldType<Field::Float> { using type = float; };
template <> struct FieldType<Field::Vector3> { using type = ta::Vector3; };
template <> struct FieldType<Field::Double> { using type = double; };
template <> struct FieldType<Field::ClientId> { using type = std::uint64_t; };

template <Kind K> struct KindType;
template <> struct KindType<Kind::Bool> { using type = bool; };
template <> struct KindType<Kind::Int32> { using type = std::int32_t; };
template <> struct KindType<Kind::FixedText> { using type = ta::net::FixedString64Bytes; };

template <const VariableSpec& S>
using VariableOf = ta::net::NetworkVariable<typename KindType<S.kind>::type>;

// The variable as the table constructs it: its initial value and write permission; everyone reads.
template <const VariableSpec& S>
VariableOf<S> MakeVariable() {
    using T = typename KindType<S.kind>::type;
    T initial{};
    if constexpr (S.kind == Kind::FixedText) {
        initial = T(S.text);
    } else {
        initial = static_cast<T>(S.number);
    }
    return VariableOf<S>(initial, ta::net::NetworkVariableReadPermission::Everyone, S.write);
}

namespace detail {
template <const CallSpec& S, class Tuple, std::size_t... I>
constexpr bool FieldsMatch(std::index_sequence<I...>) {
    return ((std::is_same_v<std::tuple_element_t<I, Tuple>, typename FieldType<S.fields[I].kind>::type>) && ...);
}
template <const CallSpec& S, class Tuple>
constexpr bool Matches() {
    if constexpr (std::tuple_size_v<Tuple> != S.fieldCount) {
        return false;
    } else {
        return FieldsMatch<S, Tuple>(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
    }
}
}  // namespace detail

// The base of the match's networked classes: registration and sending straight from the table's rows.
class MatchBehaviour : public ta::net::NetworkBehaviour {
protected:
    template <const VariableSpec& S, class T>
    void Register(ta::net::NetworkVariable<T>& variable) {
        static_assert(std::is_same_v<T, typename KindType<S.kind>::type>, "variable type differs from its row");
        RegisterVariable(std::string(S.name), variable);
    }

    // `body` takes the row's fields in order, optionally followed by `const RpcParams&`.
    template <const CallSpec& S, class F>
    void Register(F body) {
        using Fields = typename ta::net::detail::RpcSignature<F>::Fields;
        static_assert(detail::Matches<S, Fields>(), "call body's fields differ from its row");
        if constexpr (S.direction == RpcDirection::ServerRpc) {
            RegisterServerRpc(std::string(S.name), S.id, std::move(body), {.requireOwnership = S.ownerOnly});
        } else {
            RegisterClientRpc(std::string(S.name), S.id, std::move(body));
        }
    }

    template <const CallSpec& S, class... A>
    void Send(const A&... args) {
        static_assert(detail::Matches<S, std::tuple<std::decay_t<A>...>>(), "call arguments differ from its row");
        if constexpr (S.direction == RpcDirection::ServerRpc) {
            SendServerRpc(S.id, args...);
        } else {
            SendClientRpc(S.id, args...);
        }
    }
};

// The class's rows as the framework describes a networked class (and covers it in the protocol hash).
ta::net::NetworkClassTable ToNetworkClassTable(const ClassSpec& spec);

// Whether a behaviour registered exactly its class's rows (names, order, encodings, permissions and
// initial values of the variables; names, ids, directions, ownership and field encodings of the calls,
// and no other call); the first difference in `why`.
bool RegisteredAsSpecified(ta::net::NetworkBehaviour& behaviour, const ClassSpec& spec, std::string* why = nullptr);

// Declares the five classes to a manager, so that builds whose match tables differ refuse each other
// at the handshake. Every manager that plays a match does this before it starts.
void DeclareMatchClasses(ta::net::NetworkManager& manager);

}  // namespace match
