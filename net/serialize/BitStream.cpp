/*
 * Packs integers into a bit stream and reads them back, with short codes for small values. The
 * writer fills its last byte from the low bit up and opens a new one when that is full. The reader
 * keeps a bit position and a failure flag, so calls must come in the order and widths that were
 * written.
 */
#include "net/serialize/BitStream.h"

#include <bit>

#include "net/serialize/ByteWriter.h"

namespace ta::net {

void BitWriter::Write(std::uint64_t value, int bits) {
    for (int i = 0; i < bits;) {
        if (used_ == 8) {
            bytes_.push_back(0);
            used_ = 0;
        }
        // Takes what fits in the open byte: 5 bits with 6 used go in as 2, then 3 in a new byte.
        const int take = std::min(8 - used_, bits - i);
        const auto chunk = static_cast<std::uint8_t>((value >> i) & ((1u << take) - 1));
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (chunk << used_));
        used_ += take;
        i += take;
    }
}

void BitWriter::WriteGolomb(std::uint64_t v) {
    if (v == ~0ull) {
        // v + 1 would wrap; the widest code stands for it.
        Write(0, 64);
        Write(1, 1);
        Write(0, 64);
        return;
    }
    const std::uint64_t x = v + 1;
    // For v = 3, x is 4 and n is 2: two zeros, a one, then two low bits, five in all.
    const int n = 63 - std::countl_zero(x);  // bits after the leading one
    Write(0, n);
    Write(1, 1);
    Write(x, n);  // the low n bits; the leading one is implied
}

void BitWriter::WriteSignedGolomb(std::int64_t v) { WriteGolomb(ZigZag(v)); }

void BitWriter::Clear() {
    bytes_.clear();
    used_ = 8;
}

bool BitReader::Read(int bits, std::uint64_t& out) {
    if (!ok_ || bits < 0 || bits > 64 || bit_ + static_cast<std::size_t>(bits) > bytes_.size() * 8) {
        ok_ = false;
        return false;
    }
    out = 0;
    for (int i = 0; i < bits; ++i, ++bit_)
        out |= static_cast<std::uint64_t>((bytes_[bit_ / 8] >> (bit_ % 8)) & 1u) << i;
    return true;
}

bool BitReader::ReadGolomb(std::uint64_t& out) {
    int zeros = 0;
    std::uint64_t b = 0;
    while (Read(1, b) && b == 0)
        if (++zeros > 64) ok_ = false;
    if (!ok_) return false;
    std::uint64_t low = 0;
    if (!Read(zeros, low)) return false;
    if (zeros == 64) {
        if (low != 0) return ok_ = false;
        out = ~0ull;
        return true;
    }
    out = ((1ull << zeros) | low) - 1;
    return true;
}

bool BitReader::ReadSignedGolomb(std::int64_t& out) {
    std::uint64_t v = 0;
    if (!ReadGolomb(v)) return false;
    out = UnZigZag(v);
    return true;
}

bool BitReader::AtEnd() const {
    if (!ok_) return false;
    if (bit_ >= bytes_.size() * 8) return true;
    // A whole unread byte is not padding.
    if (bytes_.size() * 8 - bit_ >= 8) return false;
    return (bytes_.back() >> (bit_ % 8)) == 0;
}

}  // namespace ta::net
