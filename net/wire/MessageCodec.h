#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/serialize/ByteWriter.h"
#include "net/wire/Messages.h"

namespace ta::net {

enum class DecodeError : std::uint8_t {
    None,
    Empty,          // no bytes at all
    TooLarge,       // over kMaxMessageBytes
    UnknownKind,    // the first byte names no message
    Truncated,      // a field runs past the end
    InvalidValue,   // a field that cannot be what it claims (bad tag, enum, bool, length)
    TrailingBytes,  // bytes left after the last field
};

const char* DecodeErrorName(DecodeError error);

// Appends the kind byte and the fields. Fails, leaving `out` as it was, when a field is over
// its limit or the whole message over kMaxMessageBytes: that is our own bug, not wire input.
bool EncodeMessage(const Message& message, ByteWriter& out);

// Bytes EncodeMessage would append; 0 when it would fail.
std::size_t MessageSize(const Message& message);

// Strict: every byte of the packet must belong to exactly one field of one message.
// On failure `out` is left as it was.
DecodeError DecodeMessage(std::span<const std::uint8_t> packet, Message& out);

// The same for a remote call whose payload is not copied: the bytes are those EncodeMessage
// writes for the RemoteCall, and the decoded view points into `packet`. Decoding a packet of
// another kind is UnknownKind.
bool EncodeMessage(const RemoteCallView& call, ByteWriter& out);
DecodeError DecodeMessage(std::span<const std::uint8_t> packet, RemoteCallView& out);

}  // namespace ta::net
