// libFuzzer over everything the daemon decodes from strangers: relay messages and
// REST bodies. Whatever decodes must encode back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/protocol/Api.h"
#include "services/protocol/RelayWire.h"

namespace {

using namespace ta::services;

// Aborting is what libFuzzer records as a crash, and unlike assert it still works when NDEBUG is
// defined.
void Require(bool condition) {
    if (!condition) std::abort();
}

// Compares the two encodings with each other rather than with the input, because JSON may arrive
// with other spacing or field order. A ProtocolError is a proper answer to bad input.
template <class T>
void Json(std::string_view text) {
    try {
        const T value = FromJson<T>(text);
        const T again = FromJson<T>(ToJson(value));
        Require(ToJson(again) == ToJson(value));
    } catch (const ProtocolError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView in(data, size);
    const Bytes key(32, 0x42);
    if (const auto bind = relay::DecodeBind(in)) {
        const Bytes wire = relay::EncodeBind(bind->request, key);
        // The MAC is left out of the comparison: the encoder signs with the fixed key above, while
        // the input carries whatever MAC the fuzzer made up.
        Require(Bytes(wire.begin(), wire.end() - relay::kMacSize) == bind->signedPart);
        // Run for crashes alone; true and false are both acceptable results here.
        relay::VerifyBind(*bind, key);
    }
    if (const auto message = relay::DecodeData(in))
        Require(relay::EncodeData(message->peerId, message->payload) == Bytes(in.begin(), in.end()));
    if (const auto dropped = relay::DecodeDropClient(in))
        Require(relay::EncodeDropClient(*dropped) == Bytes(in.begin(), in.end()));
    if (const auto control = relay::DecodeControl(in))
        Require(relay::EncodeControl(*control) == Bytes(in.begin(), in.end()));

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Json<Lobby>(text);
    Json<LobbyCreateRequest>(text);
    Json<JoinAllocation>(text);
    Json<AllocationRequest>(text);
    Json<NameRequest>(text);
    return 0;
}
