#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ta::net {

// Bits, least significant first within each byte; the last byte is padded with zero bits.
// Small numbers take few bits through Exp-Golomb codes (order 0): v takes 2 * floor(log2(v + 1)) + 1
// bits, so 0 is one bit, 1 and 2 three, 3 to 6 five.
class BitWriter {
public:
    void Write(std::uint64_t value, int bits);
    void WriteGolomb(std::uint64_t v);
    void WriteSignedGolomb(std::int64_t v);
    void Clear();
    // The bytes written so far, the last one padded.
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int used_ = 8;  // bits used in the last byte
};

// Reads what a BitWriter wrote. Any read past the end fails, and so does every read after it.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Read(int bits, std::uint64_t& out);
    // A code longer than 64 bits' worth of value fails.
    bool ReadGolomb(std::uint64_t& out);
    bool ReadSignedGolomb(std::int64_t& out);
    bool Ok() const { return ok_; }
    // Only zero padding left in the last byte.
    bool AtEnd() const;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t bit_ = 0;
    bool ok_ = true;
};

}  // namespace ta::net
