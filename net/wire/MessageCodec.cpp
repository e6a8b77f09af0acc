/*
 * Turns a Message into one kind byte followed by its fields, and back. Each message type's own
 * Serialize does the field work for writing, measuring and reading, so the three share one layout.
 * The kind byte is the variant index plus one, a rule checked at compile time because decoding
 * picks the type by that index.
 */
#include "net/wire/MessageCodec.h"

#include <utility>

#include "net/serialize/Streams.h"

namespace ta::net {
namespace {

template <std::size_t... I>
constexpr bool KindsFollowVariantOrder(std::index_sequence<I...>) {
    // The first alternative must have kind 1, the second kind 2 and so on, which leaves 0 free as
    // an invalid kind.
    return ((static_cast<std::size_t>(std::variant_alternative_t<I, Message>::kKind) == I + 1) && ...);
}
static_assert(KindsFollowVariantOrder(std::make_index_sequence<std::variant_size_v<Message>>{}),
              "Message alternatives must follow MessageKind order");
// Ties the upper bound checked in DecodeMessage to the number of alternatives, so a kind that
// passes has a type.
static_assert(static_cast<std::size_t>(kLastMessageKind) == std::variant_size_v<Message>);

DecodeError FromReadError(ReadError e) {
    return e == ReadError::Overflow ? DecodeError::Truncated : DecodeError::InvalidValue;
}

template <class M>
DecodeError DecodeBody(ByteReader& r, Message& out) {
    M m;
    ReadStream s(r);
    if (!M::Serialize(s, m)) return FromReadError(r.Error());
    // A body that parses but leaves bytes over is rejected, so a packet holds exactly one message.
    if (r.Remaining() != 0) return DecodeError::TrailingBytes;
    // Assigned only after all checks pass, so a failed decode leaves the caller's message as it
    // was.
    out = std::move(m);
    return DecodeError::None;
}

template <std::size_t... I>
DecodeError DecodeAt(std::size_t index, ByteReader& r, Message& out, std::index_sequence<I...>) {
    DecodeError e = DecodeError::UnknownKind;
    (void)((index == I ? (e = DecodeBody<std::variant_alternative_t<I, Message>>(r, out), true) : false) ||
           ...);
    return e;
}

}  // namespace

const char* DecodeErrorName(DecodeError error) {
    switch (error) {
        case DecodeError::None:
            return "none";
        case DecodeError::Empty:
            return "empty packet";
        case DecodeError::TooLarge:
            return "packet too large";
        case DecodeError::UnknownKind:
            return "unknown message kind";
        case DecodeError::Truncated:
            return "truncated message";
        case DecodeError::InvalidValue:
            return "invalid field value";
        case DecodeError::TrailingBytes:
            return "trailing bytes";
    }
    return "unknown";
}

bool EncodeMessage(const Message& message, ByteWriter& out) {
    // The writer may already hold data, so the size limit counts from here and a failure cuts back
    // to here.
    const std::size_t start = out.Size();
    WriteStream s(out);
    const bool ok = std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            out.WriteU8(static_cast<std::uint8_t>(M::kKind));
            return M::Serialize(s, m);
        },
        message);
    if (!ok || out.Size() - start > kMaxMessageBytes) {
        out.Truncate(start);
        return false;
    }
    return true;
}

std::size_t MessageSize(const Message& message) {
    MeasureStream s;
    const bool ok = std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            return s.U8(static_cast<std::uint8_t>(M::kKind)) && M::Serialize(s, m);
        },
        message);
    // 0 can only mean failure, since a valid message has at least its kind byte.
    return ok && s.Size() <= kMaxMessageBytes ? s.Size() : 0;
}

DecodeError DecodeMessage(std::span<const std::uint8_t> packet, Message& out) {
    if (packet.empty()) return DecodeError::Empty;
    if (packet.size() > kMaxMessageBytes) return DecodeError::TooLarge;
    const std::uint8_t kind = packet[0];
    if (kind == 0 || kind > static_cast<std::uint8_t>(kLastMessageKind)) return DecodeError::UnknownKind;
    ByteReader r(packet.subspan(1));
    // Kind 1 becomes index 0, and the reader starts after the kind byte.
    return DecodeAt(kind - 1u, r, out, std::make_index_sequence<std::variant_size_v<Message>>{});
}

}  // namespace ta::net
