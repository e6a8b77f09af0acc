#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "services/protocol/Bytes.h"
#include "services/protocol/RelayWire.h"

namespace ta::services {

// All from the operating system's cryptographic generator (OpenSSL): ids, codes and
// keys must not be guessable from earlier ones.
void RandomFill(std::span<std::uint8_t> out);
Bytes RandomBytes(std::size_t count);
// Uniform in [0, bound), without modulo bias.
std::uint32_t RandomBelow(std::uint32_t bound);
std::string RandomString(std::string_view alphabet, std::size_t length);

constexpr std::string_view kAlphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A random (version 4) GUID, as its 16 bytes and as "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
relay::AllocationIdBytes NewGuidBytes();
std::string FormatGuid(const relay::AllocationIdBytes& bytes);

}  // namespace ta::services
