/*
 * Turns a Message into packet bytes and back: one kind byte, then the fields in the order the
 * message's own Serialize gives them. Writing, reading and measuring run that same Serialize over
 * different streams, so they share one field list. Decoding checks size and kind first, then uses
 * the kind byte to pick the variant alternative to read.
 */
#include "net/wire/MessageCodec.h"

#include <utility>

#include "net/serialize/Streams.h"

namespace ta::net {
namespace {

template <std::size_t... I>
constexpr bool KindsFollowVariantOrder(std::index_sequence<I...>) {
    return ((static_cast<std::size_t>(std::variant_alternative_t<I, Message>::kKind) == I + 1) && ...);
}
static_assert(KindsFollowVariantOrder(std::make_index_sequence<std::variant_size_v<Message>>{}),
              "Message alternatives must follow MessageKind order");
// With the order check above, this gives every kind that CheckFrame lets through an alternative to
// decode into.
static_assert(static_cast<std::size_t>(kLastMessageKind) == std::variant_size_v<Message>);

DecodeError FromReadError(ReadError e) {
    return e == ReadError::Overflow ? DecodeError::Truncated : DecodeError::InvalidValue;
}

template <class M, class Out>
DecodeError DecodeBody(ByteReader& r, Out& out) {
    // Fields go into a local first, so a failure halfway through cannot leave a half-filled
    // message in out.
    M m;
    ReadStream s(r);
    if (!M::Serialize(s, m)) return FromReadError(r.Error());
    if (r.Remaining() != 0) return DecodeError::TrailingBytes;
    out = std::move(m);
    return DecodeError::None;
}

// Size and kind checks every packet passes first.
DecodeError CheckFrame(std::span<const std::uint8_t> packet) {
    // Must come before the read of packet[0], which needs at least one byte.
    if (packet.empty()) return DecodeError::Empty;
    if (packet.size() > kMaxMessageBytes) return DecodeError::TooLarge;
    const std::uint8_t kind = packet[0];
    if (kind == 0 || kind > static_cast<std::uint8_t>(kLastMessageKind)) return DecodeError::UnknownKind;
    return DecodeError::None;
}

template <class M>
bool EncodeOne(const M& m, ByteWriter& out) {
    // The writer may already hold other data, so both the size limit and the rollback count from
    // here.
    const std::size_t start = out.Size();
    WriteStream s(out);
    out.WriteU8(static_cast<std::uint8_t>(M::kKind));
    // The total includes the kind byte, which leaves at most 65535 bytes for the fields together.
    if (!M::Serialize(s, m) || out.Size() - start > kMaxMessageBytes) {
        out.Truncate(start);
        return false;
    }
    return true;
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
    return std::visit([&](const auto& m) { return EncodeOne(m, out); }, message);
}

bool EncodeMessage(const RemoteCallView& call, ByteWriter& out) { return EncodeOne(call, out); }

std::size_t MessageSize(const Message& message) {
    MeasureStream s;
    const bool ok = std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            return s.U8(static_cast<std::uint8_t>(M::kKind)) && M::Serialize(s, m);
        },
        message);
    // Zero cannot be confused with a real size, since the kind byte alone makes a valid message at
    // least one byte long.
    return ok && s.Size() <= kMaxMessageBytes ? s.Size() : 0;
}

DecodeError DecodeMessage(std::span<const std::uint8_t> packet, Message& out) {
    if (const DecodeError e = CheckFrame(packet); e != DecodeError::None) return e;
    ByteReader r(packet.subspan(1));
    // CheckFrame has ruled out kind 0, so the subtraction cannot wrap.
    return DecodeAt(packet[0] - 1u, r, out, std::make_index_sequence<std::variant_size_v<Message>>{});
}

DecodeError DecodeMessage(std::span<const std::uint8_t> packet, RemoteCallView& out) {
    if (const DecodeError e = CheckFrame(packet); e != DecodeError::None) return e;
    if (packet[0] != static_cast<std::uint8_t>(MessageKind::RemoteCall)) return DecodeError::UnknownKind;
    // The decoded payload points into the packet's memory, so that buffer must outlive the view.
    ByteReader r(packet.subspan(1));
    return DecodeBody<RemoteCallView>(r, out);
}

}  // namespace ta::net
