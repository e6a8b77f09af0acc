#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "net/objects/NetworkSerializer.h"

namespace ta::net {

// What a call's body learns besides its fields: who sent it. A client call always comes from
// the host (client 0).
struct RpcParams {
    std::uint64_t senderClientId = 0;
};

// Logged by the sender, and by the host for a call that reaches it anyway.
inline constexpr std::string_view kOwnershipRefusal = "Only the owner can invoke a ServerRpc that requires ownership!";

struct ServerRpcOptions {
    // Only the owner of the object may send the call; the sender checks it, and the host again.
    bool requireOwnership = true;
};

enum class RpcDirection : std::uint8_t {
    ServerRpc,  // a client (the host counts as one) to the host
    ClientRpc,  // the host to every client, itself included
};

// One registered call of a networked class.
struct RemoteCallEntry {
    std::string name;
    std::uint32_t id = 0;
    RpcDirection direction = RpcDirection::ServerRpc;
    bool requireOwnership = false;
    // The call's field types, so that a send with other types is caught at the sender.
    std::type_index fields = typeid(void);
    // The fields' encodings in payload order ("f32, f32"), for the protocol hash.
    std::string (*fieldTypes)() = nullptr;
    // Reads the payload strictly and runs the body; false, with the body not run, when the
    // payload is not exactly the call's fields.
    std::function<bool(std::span<const std::uint8_t>, const RpcParams&)> invoke;
};

namespace detail {

template <class T>
struct CallableArgs : CallableArgs<decltype(&T::operator())> {};
template <class C, class R, class... A>
struct CallableArgs<R (C::*)(A...) const> {
    using type = std::tuple<std::decay_t<A>...>;
};
template <class C, class R, class... A>
struct CallableArgs<R (C::*)(A...)> {
    using type = std::tuple<std::decay_t<A>...>;
};
template <class R, class... A>
struct CallableArgs<R (*)(A...)> {
    using type = std::tuple<std::decay_t<A>...>;
};

template <class Tuple>
constexpr bool EndsWithParams() {
    constexpr std::size_t n = std::tuple_size_v<Tuple>;
    if constexpr (n == 0) {
        return false;
    } else {
        return std::is_same_v<std::tuple_element_t<n - 1, Tuple>, RpcParams>;
    }
}

template <class Tuple, std::size_t... I>
auto DropLast(std::index_sequence<I...>) -> std::tuple<std::tuple_element_t<I, Tuple>...>;

// The body's fields: its parameters, less a trailing RpcParams.
template <class F>
struct RpcSignature {
    using All = typename CallableArgs<F>::type;
    static constexpr bool kWantsParams = EndsWithParams<All>();
    using Fields = std::conditional_t<
        kWantsParams,
        decltype(DropLast<All>(std::make_index_sequence<std::tuple_size_v<All> - (kWantsParams ? 1 : 0)>{})),
        All>;
};

template <class Tuple>
std::string FieldTypeList() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        std::string out;
        ((out += (I == 0 ? "" : ", "), out += WireTypeName<std::tuple_element_t<I, Tuple>>()), ...);
        return out;
    }(std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <class... A>
bool ReadFields(ByteReader& r, std::tuple<A...>& fields) {
    return std::apply([&](auto&... f) { return (NetworkSerializer<std::decay_t<decltype(f)>>::Read(r, f) && ...); },
                      fields);
}

template <class F>
std::function<bool(std::span<const std::uint8_t>, const RpcParams&)> MakeInvoker(F body) {
    using Sig = RpcSignature<F>;
    return [body = std::move(body)](std::span<const std::uint8_t> payload, const RpcParams& params) mutable {
        ByteReader r(payload);
        typename Sig::Fields fields{};
        if (!ReadFields(r, fields) || r.Remaining() != 0) return false;
        std::apply(
            [&](auto&... f) {
                if constexpr (Sig::kWantsParams) {
                    body(f..., params);
                } else {
                    body(f...);
                }
            },
            fields);
        return true;
    };
}

template <class... A>
void WriteFields(ByteWriter& w, const A&... args) {
    (NetworkSerializer<A>::Write(w, args), ...);
}

}  // namespace detail
}  // namespace ta::net
