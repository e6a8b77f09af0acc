#pragma once

#include <array>
#include <cstdint>

#include "services/protocol/Bytes.h"

namespace ta::services {

constexpr std::size_t kSha256Size = 32;
using Digest = std::array<std::uint8_t, kSha256Size>;

Digest Sha256(ByteView data);
Digest HmacSha256(ByteView key, ByteView data);
// Comparison whose time does not depend on where the inputs first differ, for MACs and hashes.
bool ConstantTimeEqual(ByteView a, ByteView b);

}  // namespace ta::services
