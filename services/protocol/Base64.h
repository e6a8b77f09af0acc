#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/protocol/Bytes.h"

namespace ta::services {

// Standard alphabet with padding: the form of every binary field of the REST API.
std::string EncodeBase64(ByteView data);
// Strict: refuses other characters, missing padding and non-zero trailing bits,
// so one byte string has exactly one accepted text.
std::optional<Bytes> DecodeBase64(std::string_view text);

// URL-safe alphabet without padding, for values that travel in headers (session tokens).
std::string EncodeBase64Url(ByteView data);

}  // namespace ta::services
