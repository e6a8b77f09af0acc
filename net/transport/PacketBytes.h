#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace ta::net {

// The bytes of one received packet. A transport hands over the buffer its library received
// into (kept alive by that library's packet until this lets it go), so a packet is not copied
// on its way to the decoder; bytes a transport built itself come as a vector. A copy of a
// PacketBytes owns a copy of the bytes.
class PacketBytes {
public:
    using Release = void (*)(void* owner);

    PacketBytes() = default;
    PacketBytes(std::vector<std::uint8_t> bytes) : owned_(std::move(bytes)), view_(owned_) {}  // NOLINT: implicit
    // Bytes that stay valid until `release(owner)`, which this calls once, when it lets them go.
    PacketBytes(std::span<const std::uint8_t> bytes, Release release, void* owner)
        : view_(bytes), release_(release), owner_(owner) {}
    PacketBytes(const PacketBytes& other) : PacketBytes(std::vector<std::uint8_t>(other.begin(), other.end())) {}
    PacketBytes(PacketBytes&& other) noexcept
        : owned_(std::move(other.owned_)),
          view_(std::exchange(other.view_, {})),
          release_(std::exchange(other.release_, nullptr)),
          owner_(std::exchange(other.owner_, nullptr)) {}
    PacketBytes& operator=(PacketBytes other) noexcept {
        swap(other);
        return *this;
    }
    ~PacketBytes() {
        if (release_ != nullptr) release_(owner_);
    }

    const std::uint8_t* data() const { return view_.data(); }
    std::size_t size() const { return view_.size(); }
    bool empty() const { return view_.empty(); }
    const std::uint8_t* begin() const { return view_.data(); }
    const std::uint8_t* end() const { return view_.data() + view_.size(); }
    std::uint8_t operator[](std::size_t i) const { return view_[i]; }
    std::span<const std::uint8_t> Span() const { return view_; }
    operator std::span<const std::uint8_t>() const { return view_; }  // NOLINT: implicit

private:
    void swap(PacketBytes& other) noexcept {
        std::swap(owned_, other.owned_);
        std::swap(view_, other.view_);
        std::swap(release_, other.release_);
        std::swap(owner_, other.owner_);
    }

    std::vector<std::uint8_t> owned_;
    std::span<const std::uint8_t> view_;  // into owned_, or into the owner's buffer
    Release release_ = nullptr;
    void* owner_ = nullptr;
};

}  // namespace ta::net
