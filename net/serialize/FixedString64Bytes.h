#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ta::net {

// A text of exactly 64 bytes on the wire: a 16-bit byte length, then 62 bytes of storage
// holding at most 61 bytes of UTF-8, the rest zero.
class FixedString64Bytes {
public:
    static constexpr std::size_t kStorageBytes = 62;
    static constexpr std::size_t kMaxTextBytes = 61;
    static constexpr std::size_t kWireBytes = 2 + kStorageBytes;

    FixedString64Bytes() = default;
    // Copies whole UTF-8 characters and stops before the first one that would take the
    // length past 61 bytes, so a cut never splits a character.
    explicit FixedString64Bytes(std::string_view text);

    // For the reader: nullopt when the length cannot be a valid one. Bytes past the length
    // are ignored (and stored as zero) so equal texts compare equal whatever a peer sent there.
    static std::optional<FixedString64Bytes> FromWire(std::uint16_t length,
                                                      std::span<const std::uint8_t, kStorageBytes> storage);

    std::string_view View() const;
    std::string ToString() const { return std::string(View()); }
    std::uint16_t Length() const { return length_; }
    bool Empty() const { return length_ == 0; }
    const std::array<std::uint8_t, kStorageBytes>& Storage() const { return storage_; }

    bool operator==(const FixedString64Bytes&) const = default;

private:
    std::uint16_t length_ = 0;
    std::array<std::uint8_t, kStorageBytes> storage_{};
};

}  // namespace ta::net
